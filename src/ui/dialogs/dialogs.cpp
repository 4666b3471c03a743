#include "ui/dialogs/dialogs.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include "ui/dialogs/apptitle.h"
#include "ui/dialogs/ending.h"
#include "ui/dialogs/frames.h"
#include "ui/dialogs/messageview.h"
#include "ui/platform/placement.h"
#include "ui/platform/platform.h"

namespace korvane {
namespace {

// Where a message box opens, by its final outer size: centred on its screen
// or over its owner, and always inside the screen's available area.
enum class Where { kScreenCentre, kOverOwner };

class TPlacedMessageBox : public TMessageBox {
 public:
  TPlacedMessageBox(QWidget* owner, Where where, QMessageBox::Icon icon, const std::string& text)
      : TMessageBox(owner, icon, QString::fromStdString(text)), where_(where) {}

 protected:
  void showEvent(QShowEvent* event) override {
    TMessageBox::showEvent(event);  // the box has its size by now
    const QScreen* screen =
        this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QWidget* owner = parentWidget();
    const QRect area = where_ == Where::kOverOwner && owner != nullptr && owner->isVisible()
                           ? owner->frameGeometry()
                           : screen->geometry();
    CentreOnShow(*this, *event, area, screen->availableGeometry());
  }

 private:
  Where where_;
};

QPointer<QWidget>& Owner() {
  static QPointer<QWidget> owner;
  return owner;
}

// Runs a message box modally and then gives the window that was active and
// the control that had the keyboard focus back, so the user can go on typing
// in the field whose change raised the message. Not every window system
// does that by itself when a modal window closes.
void ExecAndRestoreFocus(QDialog& box) {
  const QPointer<QWidget> active = QApplication::activeWindow();
  const QPointer<QWidget> focus = QApplication::focusWidget();
  {
    const TEventLoopScope loop;
    box.exec();
  }
  if (IsEnding() || active == nullptr) return;
  ActivateAfterModal(*active);
  if (focus != nullptr) focus->setFocus(Qt::ActiveWindowFocusReason);
}

// What both message boxes share: modal over every window, the application
// title, and an "&OK" button, on the left, that is the default and also
// answers Escape and the close box.
void PrepareBox(TMessageBox& box, const char* name) {
  box.setObjectName(name);
  box.setWindowModality(Qt::ApplicationModal);
  box.setWindowTitle(QString::fromStdString(ApplicationTitle()));
  QPushButton* ok = box.addButton("&OK");
  ok->setObjectName("OK");
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  SetTitleButtons(box, TitleButton::kClose);
}

}  // namespace

void SetDialogOwner(QWidget* owner) { Owner() = owner; }

std::string ErrorDialogText(const std::string& message) {
  std::string first = message;
  if (!first.empty() && first.back() != '.') first += '.';
  return first + "\r\n\r\n" + "Press OK to ignore and risk data corruption." + "\r\n" +
         "Press Abort to kill the program.";
}

void ReportError(const std::string& message) noexcept {
  if (IsEnding()) return;
  try {
    TPlacedMessageBox box(Owner(), Where::kScreenCentre, QMessageBox::Critical,
                          ErrorDialogText(message));
    PrepareBox(box, "ErrorDialog");
    QPushButton* abort = box.addButton("Abort");
    abort->setObjectName("Abort");
    ExecAndRestoreFocus(box);
    if (box.clickedButton() == abort) EndProgram();
  } catch (...) {
    // The reporter raises nothing of its own; a dialog that cannot be shown
    // leaves the program running.
  }
}

void ShowNotice(const std::string& text) {
  TPlacedMessageBox box(Owner(), Where::kOverOwner, QMessageBox::NoIcon, text);
  PrepareBox(box, "NoticeBox");
  ExecAndRestoreFocus(box);
}

}  // namespace korvane
