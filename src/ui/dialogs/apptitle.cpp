/*
 * Derives the window title from the executable path: the name after the last separator, cut before
 * its last dot.
 */
#include "ui/dialogs/apptitle.h"

#include <QCoreApplication>

namespace korvane {

std::string ApplicationTitleFromPath(std::string_view path) {
  const std::size_t slash = path.find_last_of("\\/:");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // Only the last dot counts: "calc.test.exe" gives "calc.test".
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) name = name.substr(0, dot);
  return std::string(name);
}

std::string ApplicationTitle() {
  return ApplicationTitleFromPath(QCoreApplication::applicationFilePath().toStdString());
}

}  // namespace korvane
