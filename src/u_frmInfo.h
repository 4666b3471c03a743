// The info window: the published sources of the formulas.
#pragma once

#include <QDialog>

#include "ui/controls/plaintextbox.h"

namespace korvane {

class TfrmInfo : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmInfo(QWidget* parent = nullptr);
  ~TfrmInfo() override;

  // Shows the window modally, centred on area (the outer rectangle of the
  // window it is opened from), and returns when the user has closed it.
  void OpenOver(const QRect& area);

  TPlainTextBox* Memo1;

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QRect centre_area_;
};

// The info window, created hidden at start-up; hidden again, never
// destroyed, when the user closes it.
extern TfrmInfo* frmInfo;

// The four lines the text box starts with.
QString InfoText();

}  // namespace korvane
