/*
 * Picks the separators used for number formatting: a source set through SetRegionalSource wins,
 * otherwise the system locale's decimal point and group separator.
 */
#include "app/regional.h"

#include <QLocale>

namespace korvane {
namespace {
std::function<RegionalTexts()>& Source() {
  // Empty until SetRegionalSource stores one; as a function-local static it exists on first use.
  static std::function<RegionalTexts()> source;
  return source;
}
}  // namespace

RegionalTexts SystemRegionalTexts() {
  const QLocale locale = QLocale::system();
  RegionalTexts texts;
  texts.decimal = locale.decimalPoint().toStdU16String();
  texts.thousands = locale.groupSeparator().toStdU16String();
  return texts;
}

void LoadNumberFormat() {
  const auto& source = Source();
  LoadNumberFormat(source ? source() : SystemRegionalTexts());
}

void SetRegionalSource(std::function<RegionalTexts()> source) { Source() = std::move(source); }

}  // namespace korvane
