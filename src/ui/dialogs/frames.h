// The bookkeeping of guarded calls: which handler is running, which errors
// nested handlers handed back to it, and where a nested event loop starts
// afresh. The guard (guard.h) enters handlers through it; the dialogs mark
// their event loops with it. It reports nothing itself.
#pragma once

#include <exception>

namespace korvane {

void RethrowHandedBackError();

namespace detail {
// A guarded call on the stack. A nested one hands its error to the frame
// that encloses it, which keeps the first one it is handed.
class TGuardFrame {
 public:
  TGuardFrame();
  ~TGuardFrame();
  TGuardFrame(const TGuardFrame&) = delete;
  TGuardFrame& operator=(const TGuardFrame&) = delete;

  // The handler returned. An error handed back and not yet raised (a Qt call
  // that ran the failing handler was not followed by a check) goes on to the
  // enclosing frame, or, from the outermost frame, back to the caller to be
  // reported; nothing to report is a null pointer.
  [[nodiscard]] std::exception_ptr Finish() noexcept;
  // The error that is being handled ended the handler: as Finish, except
  // that an error handed back earlier came first and wins.
  [[nodiscard]] std::exception_ptr Fail() noexcept;

 private:
  friend void korvane::RethrowHandedBackError();
  TGuardFrame* enclosing_;
  std::exception_ptr handed_back_;
};
}  // namespace detail

// Marks a nested event loop (a modal window's exec()): the handlers that its
// events run were started by the user, not by the handler that opened the
// window, so their errors are reported at once, and the opening handler's
// frame is left alone meanwhile.
class TEventLoopScope {
 public:
  TEventLoopScope();
  ~TEventLoopScope();
  TEventLoopScope(const TEventLoopScope&) = delete;
  TEventLoopScope& operator=(const TEventLoopScope&) = delete;

 private:
  detail::TGuardFrame* saved_;
};

// Throws the error that a nested handler handed back to the running
// handler, if there is one. Call it right after a Qt call that may have run
// a handler (TLabeledEdit::SetText does): the running handler ends there.
void RethrowHandedBackError();

}  // namespace korvane
