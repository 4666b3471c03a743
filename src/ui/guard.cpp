#include "ui/guard.h"

#include <new>
#include <string>

#include "numeric/errors.h"
#include "ui/dialogs.h"

namespace korvane {
namespace {
int g_depth = 0;
std::exception_ptr g_handed_back;

void ReportCurrentException() noexcept {
  // The classes of our own errors carry the text the user sees; anything else
  // is a fault of the program, still reported rather than ending the process.
  try {
    throw;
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

GuardDepth::GuardDepth() : nested_(g_depth > 0) { ++g_depth; }

GuardDepth::~GuardDepth() { --g_depth; }

void HandleCurrentException(const GuardDepth& depth) noexcept {
  if (depth.Nested()) {
    // The first error ends the outer handler; a later one cannot happen
    // before that, since the outer handler stops at the first.
    if (!g_handed_back) g_handed_back = std::current_exception();
    return;
  }
  ReportCurrentException();
}

}  // namespace detail

EventLoopScope::EventLoopScope() : saved_depth_(g_depth) { g_depth = 0; }

EventLoopScope::~EventLoopScope() { g_depth = saved_depth_; }

void RethrowHandedBackError() {
  if (!g_handed_back) return;
  std::exception_ptr error = std::move(g_handed_back);
  g_handed_back = nullptr;
  std::rethrow_exception(error);
}

}  // namespace korvane
