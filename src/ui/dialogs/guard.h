// The one way into a handler. Every control event is bound through Bind (or
// runs inside Guarded), which calls the handler, hands any error that escapes
// it to the error dialog, and returns to Qt normally: no exception ever
// crosses Qt code.
//
// A handler may start another one through Qt, as when it writes a field whose
// text-change event runs a calculation. An error in that inner handler cannot
// travel up through Qt, so the inner guard hands it back to the outer one,
// and RethrowHandedBackError() (frames.h) raises it again in the outer
// handler right after the Qt call returns: the outer handler ends at that
// step and the error is reported once, as if it had propagated. Where no such
// check follows the Qt call, the error is reported when the outer handler
// ends.
#pragma once

#include <QObject>
#include <exception>
#include <utility>

#include "ui/dialogs/ending.h"
#include "ui/dialogs/frames.h"

namespace korvane {

namespace detail {
// Shows an error that ended the outermost handler in the error dialog.
void Report(const std::exception_ptr& error) noexcept;
}  // namespace detail

template <typename Handler>
void Guarded(Handler&& handler) noexcept {
  if (IsEnding()) return;
  detail::TGuardFrame frame;
  std::exception_ptr unreported;
  try {
    std::forward<Handler>(handler)();
    unreported = frame.Finish();
  } catch (...) {
    unreported = frame.Fail();
  }
  if (unreported) detail::Report(unreported);
}

// Connects a signal to a handler that is entered through Guarded. The
// signal's arguments are dropped: handlers read what they need themselves.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection Bind(Sender* sender, Signal signal, QObject* context, Handler handler) {
  return QObject::connect(sender, signal, context, [handler](auto&&...) { Guarded(handler); });
}

}  // namespace korvane
