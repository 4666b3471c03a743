#include "ui/platform/scaling.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtMath>

namespace korvane {
namespace {
std::optional<double> g_ppi_override;
}

TScaler TScaler::ForNewWindow() {
  if (g_ppi_override) return TScaler(*g_ppi_override);
  const QScreen* screen = QGuiApplication::primaryScreen();
  return TScaler(screen != nullptr ? screen->logicalDotsPerInch() : kDesignPpi);
}

int TScaler::operator()(int design) const { return qRound(design * factor_); }

QRect TScaler::Rect(int left, int top, int width, int height) const {
  return {(*this)(left), (*this)(top), (*this)(width), (*this)(height)};
}

QSize TScaler::Size(int width, int height) const { return {(*this)(width), (*this)(height)}; }

QFont TScaler::DesignFont(QFont base) const {
  constexpr int kDesignTextPixels = 15;
  // Metric-compatible with the sans font the layout was drawn with (Arial,
  // on Windows); the user's default family follows when none is installed.
  base.setFamilies({"Liberation Sans", "Arimo", "Arial", base.family()});
  base.setPixelSize((*this)(kDesignTextPixels));
  return base;
}

void DeclareResolutionAware() { qputenv("QT_ENABLE_HIGHDPI_SCALING", "0"); }

void SetScalingPpiOverride(std::optional<double> ppi) { g_ppi_override = ppi; }

}  // namespace korvane
