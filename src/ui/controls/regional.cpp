#include "ui/controls/regional.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include "ui/dialogs/guard.h"
#include "ui/platform/platform.h"

namespace korvane {
namespace {

std::function<RegionalTexts()>& Source() {
  static std::function<RegionalTexts()> source;
  return source;
}

// Qt tells the application object and each window of a change of the
// regional settings; a window's controls hear of it too, through their
// window, so only those two kinds count.
class TRegionalWatcher : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::LocaleChange && IsApplicationOrWindow(watched)) {
      Guarded([] { LoadNumberFormat(); });
    }
    return false;
  }

 private:
  static bool IsApplicationOrWindow(const QObject* object) {
    if (object == QCoreApplication::instance()) return true;
    return object->isWidgetType() && static_cast<const QWidget*>(object)->isWindow();
  }
};

}  // namespace

void InstallRegionalWatcher() {
  // One per application object (tests create more than one in a process).
  static QPointer<QObject> installed_on;
  QCoreApplication* application = QCoreApplication::instance();
  if (installed_on == application) return;
  installed_on = application;
  application->installEventFilter(new TRegionalWatcher(application));
}

RegionalTexts SystemRegionalTexts() { return PlatformRegionalTexts(); }

void LoadNumberFormat() {
  const auto& source = Source();
  LoadNumberFormat(source ? source() : SystemRegionalTexts());
}

void SetRegionalSource(std::function<RegionalTexts()> source) { Source() = std::move(source); }

}  // namespace korvane
