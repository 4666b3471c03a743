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
// error is reported once, as if it had propagated. Where no such check
// follows the Qt call, the error is reported when the outer handler ends.
#pragma once

#include <QObject>
#include <exception>
#include <utility>

#include "ui/ending.h"

namespace korvane {

void RethrowHandedBackError();

namespace detail {
// A guarded call on the stack. A nested one hands its error to the frame
// that encloses it, which keeps the first one it is handed.
class GuardFrame {
 public:
  GuardFrame();
  ~GuardFrame();
  GuardFrame(const GuardFrame&) = delete;
  GuardFrame& operator=(const GuardFrame&) = delete;

  // The handler returned: reports an error handed back and not yet raised
  // (a Qt call that ran the failing handler was not followed by a check).
  void Finish() noexcept;
  // Reports the error that ended the handler, or hands it on when this
  // frame is nested. An error handed back earlier came first and wins.
  void Fail() noexcept;

 private:
  friend void korvane::RethrowHandedBackError();
  GuardFrame* enclosing_;
  std::exception_ptr handed_back_;
};
}  // namespace detail

// Marks a nested event loop (a modal window's exec()): the handlers that its
// events run were started by the user, not by the handler that opened the
// window, so their errors are reported at once, and the opening handler's
// frame is left alone meanwhile.
class EventLoopScope {
 public:
  EventLoopScope();
  ~EventLoopScope();
  EventLoopScope(const EventLoopScope&) = delete;
  EventLoopScope& operator=(const EventLoopScope&) = delete;

 private:
  detail::GuardFrame* saved_;
};

// Throws the error that a nested handler handed back to the running
// handler, if there is one. Call it right after a Qt call that may have run
// a handler (TLabeledEdit::SetText does): the running handler ends there.
void RethrowHandedBackError();

template <typename Handler>
void Guarded(Handler&& handler) noexcept {
  if (IsEnding()) return;
  detail::GuardFrame frame;
  try {
    std::forward<Handler>(handler)();
  } catch (...) {
    frame.Fail();
    return;
  }
  frame.Finish();
}

// Connects a signal to a handler that is entered through Guarded. The
// signal's arguments are dropped: handlers read what they need themselves.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection Bind(Sender* sender, Signal signal, QObject* context, Handler handler) {
  return QObject::connect(sender, signal, context, [handler](auto&&...) { Guarded(handler); });
}

}  // namespace korvane
