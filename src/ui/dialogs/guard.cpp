#include "ui/dialogs/guard.h"

#include <new>
#include <string>

#include "numeric/errors.h"
#include "ui/dialogs/dialogs.h"

namespace korvane::detail {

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

}  // namespace korvane::detail
