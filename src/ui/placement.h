// Where windows open.
#pragma once

#include <QRect>

class QWidget;

namespace korvane {

// Moves a window so that its outer rectangle, frame included, is centred on
// area (whole pixels, the halves rounded towards the area's top left).
void CentreOn(QWidget& window, const QRect& area);

}  // namespace korvane
