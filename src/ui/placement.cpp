/*
 * Centres by frame geometry; move() positions a window's frame, so both use the outer rectangle.
 */
#include "ui/placement.h"

#include <QWidget>

namespace korvane {

void CentreOn(QWidget& window, const QRect& area) {
  const QSize outer = window.frameGeometry().size();
  window.move(area.left() + (area.width() - outer.width()) / 2,
              area.top() + (area.height() - outer.height()) / 2);
}

}  // namespace korvane
