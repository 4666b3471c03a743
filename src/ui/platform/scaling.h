// Window layouts are designed at 120 pixels per inch. A design value v
// becomes qRound(v * ppi / 120) pixels, where ppi is the logical resolution
// of the screen the window is created on.
#pragma once

#include <QFont>
#include <QRect>
#include <optional>

class QWidget;

namespace korvane {

inline constexpr double kDesignPpi = 120.0;

class TScaler {
 public:
  explicit TScaler(double ppi) : factor_(ppi / kDesignPpi) {}
  // The scaler for a window created now: the primary screen's logical PPI,
  // or less where the windows would not fit the screen at it (then they are
  // scaled to fit, all alike), or the override set for tests.
  static TScaler ForNewWindow();

  int operator()(int design) const;
  QRect Rect(int left, int top, int width, int height) const;
  QSize Size(int width, int height) const;
  // A sans font at the design's text size (9 points at 120 PPI, that
  // is 15 pixels), scaled like every other design value. The layout is fixed,
  // so text has to keep the size it was laid out for.
  QFont DesignFont(QFont base) const;

 private:
  double factor_;
};

// Declares the process aware of the screen resolution: Qt scales nothing by
// itself (a device pixel ratio of 1 on X11), so the windows' own scaling by
// PPI/120 is the only rounding. Qt's scaling by PPI/96 on top would round a
// second time at fractional ratios (613 x 506 instead of 612 x 506 at 120
// PPI). A Wayland compositor's own whole-number output scale still applies
// (at scale 2 every size is even). Call before the application object is
// created.
void DeclareResolutionAware();

// Tests only: the PPI to scale new windows for (nullopt: the screen's).
void SetScalingPpiOverride(std::optional<double> ppi);

}  // namespace korvane
