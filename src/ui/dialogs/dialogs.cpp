#include "ui/dialogs/dialogs.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

#include "ui/dialogs/apptitle.h"
#include "ui/dialogs/ending.h"
#include "ui/dialogs/frames.h"
#include "ui/dialogs/messageview.h"
#include "ui/platform/placement.h"
#include "ui/platform/waylandwindows.h"

namespace korvane {
namespace {

// Where a message box opens, by its final outer size: centred on its screen
// or over its owner, and always inside the screen's available area.
enum class Where { kScreenCentre, kOverOwner };

class TPlacedMessageBox : public QMessageBox {
 public:
  TPlacedMessageBox(QWidget* owner, Where where) : QMessageBox(owner), where_(where) {}

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);  // sizes the box to its text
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
void ExecAndRestoreFocus(QMessageBox& box) {
  const QPointer<QWidget> active = QApplication::activeWindow();
  const QPointer<QWidget> focus = QApplication::focusWidget();
  {
    const TEventLoopScope loop;
    box.exec();
  }
  if (IsEnding() || active == nullptr) return;
  active->activateWindow();
  if (focus != nullptr) focus->setFocus(Qt::ActiveWindowFocusReason);
}

// What both message boxes share: modal over every window, the application
// title, plain text, and an "&OK" button that is the default and also
// answers Escape and the close box. Buttons take one role, so every
// platform button layout keeps them in the order added, OK on the left.
void PrepareBox(QMessageBox& box, const char* name, QMessageBox::Icon icon,
                const std::string& text) {
  box.setObjectName(name);
  box.setWindowModality(Qt::ApplicationModal);
  box.setWindowTitle(QString::fromStdString(ApplicationTitle()));
  box.setIcon(icon);
  box.setTextFormat(Qt::PlainText);
  box.setText(QString::fromStdString(text));
  ShowMessageReadably(box);
  QPushButton* ok = box.addButton("&OK", QMessageBox::ActionRole);
  ok->setObjectName("OK");
  box.setDefaultButton(ok);
  box.setEscapeButton(ok);
  UseOwnTitleBarOnWayland(box, TitleButton::kClose);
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
    TPlacedMessageBox box(Owner(), Where::kScreenCentre);
    PrepareBox(box, "ErrorDialog", QMessageBox::Critical, ErrorDialogText(message));
    QPushButton* abort = box.addButton("Abort", QMessageBox::ActionRole);
    abort->setObjectName("Abort");
    ExecAndRestoreFocus(box);
    if (box.clickedButton() == abort) EndProgram();
  } catch (...) {
    // The reporter raises nothing of its own; a dialog that cannot be shown
    // leaves the program running.
  }
}

void ShowNotice(const std::string& text) {
  TPlacedMessageBox box(Owner(), Where::kOverOwner);
  PrepareBox(box, "NoticeBox", QMessageBox::NoIcon, text);
  ExecAndRestoreFocus(box);
}

}  // namespace korvane
