/*
 * Tracks guarded calls as a stack threaded through g_top: each frame links to the frame it
 * interrupted and restores it when destroyed, and an event loop scope sets g_top to null until it
 * ends.
 */
#include "ui/dialogs/frames.h"

#include <utility>

namespace korvane {
namespace {
detail::TGuardFrame* g_top = nullptr;  // the innermost guarded call
}  // namespace

namespace detail {

TGuardFrame::TGuardFrame() : enclosing_(g_top) { g_top = this; }

TGuardFrame::~TGuardFrame() { g_top = enclosing_; }

std::exception_ptr TGuardFrame::Finish() noexcept {
  if (!handed_back_) return nullptr;
  std::exception_ptr error = std::exchange(handed_back_, nullptr);
  if (enclosing_ == nullptr) return error;
  if (!enclosing_->handed_back_) enclosing_->handed_back_ = std::move(error);
  return nullptr;
}

std::exception_ptr TGuardFrame::Fail() noexcept {
  if (!handed_back_) handed_back_ = std::current_exception();
  return Finish();
}

}  // namespace detail

TEventLoopScope::TEventLoopScope() : saved_(g_top) { g_top = nullptr; }

TEventLoopScope::~TEventLoopScope() { g_top = saved_; }

void RethrowHandedBackError() {
  // Only the innermost frame is checked; inside a TEventLoopScope g_top is null, so nothing is
  // rethrown.
  if (g_top == nullptr || !g_top->handed_back_) return;
  std::rethrow_exception(std::exchange(g_top->handed_back_, nullptr));
}

}  // namespace korvane
