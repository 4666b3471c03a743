#include "app/guard.h"

#include <QCoreApplication>
#include <exception>
#include <new>

#include "app/dialogs.h"
#include "numeric/errors.h"

namespace korvane {
namespace {
bool g_ending = false;
}

bool IsEnding() { return g_ending; }

void EndProgram() {
  g_ending = true;
  QCoreApplication::exit(0);
}

void ResetEndingForTesting() { g_ending = false; }

namespace detail {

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

}  // namespace detail
}  // namespace korvane
