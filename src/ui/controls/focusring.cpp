#include "ui/controls/focusring.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QStyleOption>
#include <QWidget>
#include <algorithm>
#include <initializer_list>

#include "ui/controls/resultpalette.h"

namespace korvane {
namespace {

// The least contrast of colour against each of the others.
double LeastContrast(const QColor& colour, std::initializer_list<QColor> others) {
  double least = 21.0;
  for (const QColor& other : others) least = std::min(least, ContrastRatio(colour, other));
  return least;
}

// Whether the option is of a control that has the keyboard focus and shows
// the ring: a field the user edits, a button, a combo box, a text box.
bool Focused(const QStyleOption* option, const QWidget* widget) {
  if (option == nullptr || widget == nullptr) return false;
  if (!option->state.testFlag(QStyle::State_HasFocus) ||
      !option->state.testFlag(QStyle::State_Enabled)) {
    return false;
  }
  // Only the control that has the focus, not one painted on its behalf
  // (the text field inside a combo box rings with the box).
  return widget->hasFocus() ||
         (widget->focusProxy() != nullptr && widget->focusProxy()->hasFocus());
}

void DrawRing(QPainter* painter, const QRect& rect, const QPalette& palette,
              const QWidget* widget) {
  const int width = std::min({FocusRingWidth(widget), rect.width() / 2, rect.height() / 2});
  if (width <= 0) return;
  const QColor colour = FocusRingColour(palette);
  painter->save();
  painter->setClipping(false);
  const QRect r = rect;
  painter->fillRect(QRect(r.left(), r.top(), r.width(), width), colour);
  painter->fillRect(QRect(r.left(), r.bottom() - width + 1, r.width(), width), colour);
  painter->fillRect(QRect(r.left(), r.top(), width, r.height()), colour);
  painter->fillRect(QRect(r.right() - width + 1, r.top(), width, r.height()), colour);
  painter->restore();
}

// Sets the ring style on the application once a widget meets the event
// filters, when the application and its style are complete.
class TInstallOnFirstWidget : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* /*event*/) override {
    if (!watched->isWidgetType()) return false;
    parent()->removeEventFilter(this);
    if (qobject_cast<TFocusRingStyle*>(QApplication::style()) == nullptr) {
      QApplication::setStyle(new TFocusRingStyle(QApplication::style()->name()));
    }
    deleteLater();
    return false;
  }
};

}  // namespace

QColor FocusRingColour(const QPalette& palette) {
  const QColor window = palette.color(QPalette::Active, QPalette::Window);
  const QColor base = palette.color(QPalette::Active, QPalette::Base);
  const QColor button = palette.color(QPalette::Active, QPalette::Button);
  // The outline that styles draw around fields and buttons, from the window.
  const QColor outline = window.darker(140);
  const auto stands_out = [&](const QColor& c) {
    return LeastContrast(c, {window, base, button, outline});
  };
  for (const QColor& candidate : {palette.color(QPalette::Active, QPalette::Highlight),
                                  palette.color(QPalette::Active, QPalette::WindowText),
                                  palette.color(QPalette::Active, QPalette::Text)}) {
    if (stands_out(candidate) >= kFocusRingContrast) return candidate;
  }
  const QColor black(Qt::black);
  const QColor white(Qt::white);
  return stands_out(black) >= stands_out(white) ? black : white;
}

int FocusRingWidth(const QWidget* widget) {
  // 2 device pixels up to 149 pixels per inch, then one more for each 60.
  const int dpi = widget != nullptr ? widget->logicalDpiY() : 96;
  return std::max(2, (dpi + 30) / 60);
}

void InstallFocusRing() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  if (QCoreApplication* application = QCoreApplication::instance()) {
    application->installEventFilter(new TInstallOnFirstWidget(application));
  }
}

TFocusRingStyle::TFocusRingStyle(const QString& base) : QProxyStyle(base) {}

void TFocusRingStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                    QPainter* painter, const QWidget* widget) const {
  QProxyStyle::drawPrimitive(element, option, painter, widget);
  // A line edit's panel: an entry field (a combo box's text field rings
  // with its box).
  if (element == PE_PanelLineEdit && qobject_cast<const QLineEdit*>(widget) != nullptr &&
      qobject_cast<const QComboBox*>(widget->parentWidget()) == nullptr &&
      Focused(option, widget)) {
    DrawRing(painter, widget->rect(), option->palette, widget);
  }
}

void TFocusRingStyle::drawControl(ControlElement element, const QStyleOption* option,
                                  QPainter* painter, const QWidget* widget) const {
  QProxyStyle::drawControl(element, option, painter, widget);
  if (element == CE_PushButton && qobject_cast<const QAbstractButton*>(widget) != nullptr &&
      Focused(option, widget)) {
    DrawRing(painter, widget->rect(), option->palette, widget);
  }
  // A text box's frame (the credits).
  if (element == CE_ShapedFrame && widget != nullptr && widget->inherits("QAbstractScrollArea") &&
      Focused(option, widget)) {
    DrawRing(painter, widget->rect(), option->palette, widget);
  }
}

int TFocusRingStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                                 const QWidget* widget) const {
  const int base = QProxyStyle::pixelMetric(metric, option, widget);
  if (metric == PM_DefaultFrameWidth && widget != nullptr &&
      widget->inherits("QAbstractScrollArea") && widget->focusPolicy() != Qt::NoFocus) {
    return std::max(base, FocusRingWidth(widget));
  }
  return base;
}

void TFocusRingStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                         QPainter* painter, const QWidget* widget) const {
  QProxyStyle::drawComplexControl(control, option, painter, widget);
  if (control == CC_ComboBox && widget != nullptr) {
    const auto* box = qobject_cast<const QComboBox*>(widget);
    const bool focused =
        box != nullptr && option->state.testFlag(State_Enabled) &&
        (box->hasFocus() || (box->lineEdit() != nullptr && box->lineEdit()->hasFocus()));
    if (focused) DrawRing(painter, widget->rect(), option->palette, widget);
  }
}

}  // namespace korvane
