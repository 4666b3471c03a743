#include "ui/platform/scaling.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtMath>
#include <algorithm>

namespace korvane {
namespace {
std::optional<double> g_ppi_override;
// At 120 PPI: the info window's width and the main window's height, each
// with a frame around it and a title bar above it.
constexpr QSize kLargestDesign(614 + 16, 506 + 48);
}  // namespace

TScaler TScaler::ForNewWindow() {
  if (g_ppi_override) return TScaler(*g_ppi_override);
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return TScaler(kDesignPpi);
  // The largest window, with room for a window manager's frame and title
  // bar, must fit the screen's free area: where it would not (a small
  // screen, a large zoom), every window is scaled down alike until it does,
  // so that the layout keeps its proportions.
  const double ppi = screen->logicalDotsPerInch();
  const QRect free = screen->availableGeometry();
  const double fits = std::min(free.width() / (kLargestDesign.width() * 1.0),
                               free.height() / (kLargestDesign.height() * 1.0)) *
                      kDesignPpi;
  return TScaler(free.isEmpty() ? ppi : std::min(ppi, fits));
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
