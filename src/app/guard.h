// The one way into a handler. Every control event is bound through Bind (or
// runs inside Guarded), which calls the handler, hands any error that escapes
// it to the error dialog, and returns to Qt normally: no exception ever
// crosses Qt code.
#pragma once

#include <QObject>
#include <utility>

namespace korvane {

namespace detail {
void ReportCurrentException() noexcept;
}

// True once the user has chosen Abort: no handler runs any more and every
// event loop is on its way out.
bool IsEnding();
// Ends the program: marks it as ending and asks every event loop to exit with
// status 0.
void EndProgram();
// Tests only: forget an earlier EndProgram.
void ResetEndingForTesting();

template <typename Handler>
void Guarded(Handler&& handler) noexcept {
  if (IsEnding()) return;
  try {
    std::forward<Handler>(handler)();
  } catch (...) {
    detail::ReportCurrentException();
  }
}

// Connects a signal to a handler that is entered through Guarded. The
// signal's arguments are dropped: handlers read what they need themselves.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection Bind(Sender* sender, Signal signal, QObject* context, Handler handler) {
  return QObject::connect(sender, signal, context, [handler](auto&&...) { Guarded(handler); });
}

}  // namespace korvane
