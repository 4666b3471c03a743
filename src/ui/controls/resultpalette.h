// Result fields are disabled, and a style greys disabled text down to a
// contrast of about 1.6:1 on the light default palette (2.75:1 on a dark
// one), below what text needs to be read. Their disabled text colour is
// moved from the palette's own disabled text towards its normal text just
// far enough to reach kResultTextContrast against the disabled background,
// so the field still looks greyed. Nothing else of the palette changes.
#pragma once

#include <QColor>

class QWidget;

namespace korvane {

// The usual floor for text is 4.5:1; the margin covers the edge pixels of
// small anti-aliased glyphs.
inline constexpr double kResultTextContrast = 5.0;

// The contrast ratio of two colours (relative luminance, 1:1 to 21:1).
double ContrastRatio(const QColor& a, const QColor& b);

// The colour between greyed and normal that first reaches the contrast
// against background; the more contrasting of black and white when even
// normal does not.
QColor ReadableGreyedText(const QColor& greyed, const QColor& normal, const QColor& background);

// Keeps the field's disabled text readable now and after every change of
// the palette or the style.
void KeepDisabledTextReadable(QWidget& field);

}  // namespace korvane
