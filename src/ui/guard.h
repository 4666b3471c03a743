// The one way into a handler. Every control event is bound through Bind (or
// runs inside Guarded), which calls the handler, hands any error that escapes
// it to the error dialog, and returns to Qt normally: no exception ever
// crosses Qt code.
//
// A handler may start another one through Qt, as when it writes a field whose
// text-change event runs a calculation. An error in that inner handler cannot
// travel up through Qt, so the inner guard hands it back to the outer one,
// and RethrowHandedBackError() raises it again in the outer handler right
// after the Qt call returns: the outer handler ends at that step and the
// error is reported once, as if it had propagated.
#pragma once

#include <QObject>
#include <exception>
#include <utility>

#include "ui/ending.h"

namespace korvane {

namespace detail {
// Guarded calls now on the stack.
class GuardDepth {
 public:
  GuardDepth();
  ~GuardDepth();
  GuardDepth(const GuardDepth&) = delete;
  GuardDepth& operator=(const GuardDepth&) = delete;
  bool Nested() const { return nested_; }

 private:
  bool nested_;
};
// Reports the exception being handled, or hands it back to the enclosing
// guarded call when this one is nested.
void HandleCurrentException(const GuardDepth& depth) noexcept;
}  // namespace detail

// Marks a nested event loop (a modal window's exec()): the handlers that its
// events run were started by the user, not by the handler that opened the
// window, so their errors are reported at once.
class EventLoopScope {
 public:
  EventLoopScope();
  ~EventLoopScope();
  EventLoopScope(const EventLoopScope&) = delete;
  EventLoopScope& operator=(const EventLoopScope&) = delete;

 private:
  int saved_depth_;
};

// Throws the error that a nested handler handed back, if there is one. Call
// it right after a Qt call that may have run a handler.
void RethrowHandedBackError();

template <typename Handler>
void Guarded(Handler&& handler) noexcept {
  if (IsEnding()) return;
  const detail::GuardDepth depth;
  try {
    std::forward<Handler>(handler)();
    // An inner handler failed, and the Qt call that ran it was not followed
    // by a check: the error still ends this handler here.
    RethrowHandedBackError();
  } catch (...) {
    detail::HandleCurrentException(depth);
  }
}

// Connects a signal to a handler that is entered through Guarded. The
// signal's arguments are dropped: handlers read what they need themselves.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection Bind(Sender* sender, Signal signal, QObject* context, Handler handler) {
  return QObject::connect(sender, signal, context, [handler](auto&&...) { Guarded(handler); });
}

}  // namespace korvane
