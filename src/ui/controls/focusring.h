// The keyboard focus, seen: a ring around the focused button, field, combo
// box or text box, drawn over the style's own look. The styles' own focus
// marks are a line one pixel wide in the highlight colour, which on a light
// palette differs from the unfocused look by about 2.35:1 and on a dark one
// stands out from the window by less than 2:1. The ring is at least 2 device
// pixels wide (3 from 150 pixels per inch), and its colour is the first of
// the palette's highlight and text colours that stands out by 3:1 from
// everything it covers or borders (the window, the field or button face and
// the style's outline), or else black or white. Colours are read from the
// palette at each painting, so a change of palette or of the desktop's
// theme (dark, high contrast) carries over.
#pragma once

#include <QColor>
#include <QProxyStyle>

class QPalette;
class QWidget;

namespace korvane {

// What the ring must stand out from, by this ratio.
inline constexpr double kFocusRingContrast = 3.0;

// The ring's colour for a palette (its active group).
QColor FocusRingColour(const QPalette& palette);

// The ring's width in device pixels, for a widget (its resolution) or none.
int FocusRingWidth(const QWidget* widget);

// The application's style with the ring drawn over it. Installed on the
// application once its first widget exists; idempotent.
void InstallFocusRing();

class TFocusRingStyle : public QProxyStyle {
  Q_OBJECT

 public:
  explicit TFocusRingStyle(const QString& base);

  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget) const override;
  // A text box's frame is as wide as the ring, which its text would cover.
  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
};

}  // namespace korvane
