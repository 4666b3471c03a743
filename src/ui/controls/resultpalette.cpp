#include "ui/controls/resultpalette.h"

#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace korvane {
namespace {

// QColor keeps its channels as float; the sRGB curve is worked out in double.
double Linear(float channel) {
  const auto v = static_cast<double>(channel);
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& c) {
  return 0.2126 * Linear(c.redF()) + 0.7152 * Linear(c.greenF()) + 0.0722 * Linear(c.blueF());
}

QColor Mix(const QColor& from, const QColor& to, double t) {
  auto channel = [t](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * t)); };
  return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                channel(from.blue(), to.blue()));
}

// Recomputes the colour whenever the inherited palette or the style changes.
class TReadableDisabledText : public QObject {
 public:
  explicit TReadableDisabledText(QWidget& field) : QObject(&field), field_(field) {
    field.installEventFilter(this);
    Update();
  }

 protected:
  bool eventFilter(QObject* /*watched*/, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type == QEvent::ApplicationPaletteChange) {
      // The widgets hear of it one by one; the parent's palette is settled
      // once they all have.
      QMetaObject::invokeMethod(
          this, [this] { Update(); }, Qt::QueuedConnection);
    } else if (type == QEvent::PaletteChange || type == QEvent::StyleChange ||
               type == QEvent::ParentChange) {
      Update();
    }
    return false;
  }

 private:
  void Update() {
    // The palette the field would have without this colour of its own.
    const QWidget* parent = field_.parentWidget();
    const QPalette inherited =
        parent != nullptr ? parent->palette() : QApplication::palette(&field_);
    const QColor colour =
        ReadableGreyedText(inherited.color(QPalette::Disabled, QPalette::Text),
                           inherited.color(QPalette::Active, QPalette::Text),
                           field_.palette().color(QPalette::Disabled, QPalette::Base));
    QPalette palette = field_.palette();
    if (palette.color(QPalette::Disabled, QPalette::Text) == colour &&
        palette.isBrushSet(QPalette::Disabled, QPalette::Text)) {
      return;
    }
    palette.setColor(QPalette::Disabled, QPalette::Text, colour);
    field_.setPalette(palette);  // its PaletteChange finds the colour in place
  }

  QWidget& field_;
};

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableGreyedText(const QColor& greyed, const QColor& normal, const QColor& background) {
  if (ContrastRatio(greyed, background) >= kResultTextContrast) return greyed;
  if (ContrastRatio(normal, background) < kResultTextContrast) {
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return ContrastRatio(black, background) >= ContrastRatio(white, background) ? black : white;
  }
  // The contrast grows along the way from greyed to normal: the least step
  // that reaches it, to 1/256.
  double low = 0.0;
  double high = 1.0;
  for (int i = 0; i < 8; ++i) {
    const double mid = (low + high) / 2.0;
    if (ContrastRatio(Mix(greyed, normal, mid), background) >= kResultTextContrast) {
      high = mid;
    } else {
      low = mid;
    }
  }
  return Mix(greyed, normal, high);
}

void KeepDisabledTextReadable(QWidget& field) { new TReadableDisabledText(field); }

}  // namespace korvane
