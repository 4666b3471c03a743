// Shared helpers of the GUI tests: pinning the number format and answering
// the modal dialogs that a test provokes.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include <QRegularExpression>
#include <QTest>

#include "ui/guard.h"
#include "ui/regional.h"
#include "ui/scaling.h"
#include "u_frmInfo.h"
#include "u_frmMain.h"

namespace korvane::testing {

// Makes the regional source give these separator texts and loads them.
inline void PinFormat(char16_t decimal, char16_t thousands) {
  SetRegionalSource([decimal, thousands] {
    RegionalTexts texts;
    texts.decimal = std::u16string(1, decimal);
    texts.thousands = std::u16string(1, thousands);
    return texts;
  });
  LoadNumberFormat();
}

// The start of every GUI test: any warning fails it, except the offscreen
// platform's notes on window operations it lacks (raise() when a modal window
// closes); no earlier Abort counts; the separators are "." and ",".
inline void BeginGuiTest() {
  QTest::failOnWarning(QRegularExpression("^(?!This plugin does not support ).*"));
  ResetEndingForTesting();
  PinFormat(u'.', u',');
}

// Both windows, made anew (their constructors set frmMain and frmInfo).
inline void CreateWindows() {
  delete frmInfo;
  delete frmMain;
  new TfrmMain;
  new TfrmInfo;
}

// Shows the main window and waits until it is on the screen.
inline bool ShowMainWindow() {
  frmMain->show();
  return QTest::qWaitForWindowExposed(frmMain);
}

// Destroys both windows and undoes what a test may have overridden. Returns
// what is left behind (a window reference still set, a top-level window
// still visible), or an empty string.
inline QString DestroyWindows() {
  delete frmInfo;
  delete frmMain;
  SetScalingPpiOverride(std::nullopt);
  ResetEndingForTesting();
  if (frmMain != nullptr || frmInfo != nullptr) return "a window reference is still set";
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->isVisible()) return w->metaObject()->className() + (" " + w->objectName());
  }
  return {};
}

// What a modal dialog looked like when it was answered.
struct SeenDialog {
  QString objectName;
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  QString defaultButton;
  QString escapeButton;
  QString focusBeforeAnswer;
};

// Polls for application-modal dialogs and answers each one with a press of
// the button whose objectName is given (or runs a custom answer). Records
// every dialog it answered. Stops when destroyed.
class ModalAnswerer : public QObject {
 public:
  explicit ModalAnswerer(QString button = "OK") : button_(std::move(button)) {
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
    timer_.start();
  }
  void SetAnswer(std::function<void(QWidget*)> answer) { custom_ = std::move(answer); }
  const QList<SeenDialog>& Seen() const { return seen_; }

 private:
  void Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible() || modal == last_) return;
    last_ = modal;
    SeenDialog seen;
    seen.objectName = modal->objectName();
    seen.title = modal->windowTitle();
    if (QWidget* focus = QApplication::focusWidget()) seen.focusBeforeAnswer = focus->objectName();
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      seen.text = box->text();
      seen.icon = box->icon();
      for (QAbstractButton* b : box->buttons()) seen.buttons << b->text();
      if (box->defaultButton() != nullptr) seen.defaultButton = box->defaultButton()->text();
      if (box->escapeButton() != nullptr) seen.escapeButton = box->escapeButton()->text();
    }
    seen_ << seen;
    if (custom_) {
      custom_(modal);
      return;
    }
    if (auto* b = modal->findChild<QAbstractButton*>(button_)) {
      b->click();
    } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      box->reject();
    } else {
      modal->close();
    }
  }

  QString button_;
  std::function<void(QWidget*)> custom_;
  QTimer timer_;
  QPointer<QWidget> last_;
  QList<SeenDialog> seen_;
};

}  // namespace korvane::testing
