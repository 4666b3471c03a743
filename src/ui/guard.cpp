#include "ui/guard.h"

#include <new>
#include <string>
#include <utility>

#include "numeric/errors.h"
#include "ui/dialogs.h"

namespace korvane {
namespace {
detail::GuardFrame* g_top = nullptr;  // the innermost guarded call

void Report(const std::exception_ptr& error) noexcept {
  // The classes of our own errors carry the text the user sees; anything else
  // is a fault of the program, still reported rather than ending the process.
  try {
    std::rethrow_exception(error);
  } catch (const Exception& e) {
    ReportError(e.Message());
  } catch (const std::bad_alloc&) {
    ReportError("Out of memory");
  } catch (const std::exception& e) {
    ReportError(std::string("Internal error: ") + e.what());
  } catch (...) {
    ReportError("Internal error");
  }
}
}  // namespace

namespace detail {

GuardFrame::GuardFrame() : enclosing_(g_top) { g_top = this; }

GuardFrame::~GuardFrame() { g_top = enclosing_; }

void GuardFrame::Finish() noexcept {
  if (!handed_back_) return;
  std::exception_ptr error = std::exchange(handed_back_, nullptr);
  if (enclosing_ == nullptr) {
    Report(error);
  } else if (!enclosing_->handed_back_) {
    enclosing_->handed_back_ = std::move(error);
  }
}

void GuardFrame::Fail() noexcept {
  if (!handed_back_) handed_back_ = std::current_exception();
  Finish();
}

}  // namespace detail

EventLoopScope::EventLoopScope() : saved_(g_top) { g_top = nullptr; }

EventLoopScope::~EventLoopScope() { g_top = saved_; }

void RethrowHandedBackError() {
  if (g_top == nullptr || !g_top->handed_back_) return;
  std::rethrow_exception(std::exchange(g_top->handed_back_, nullptr));
}

}  // namespace korvane
