// The info window: the published sources of the formulas.
#pragma once

#include <QDialog>
#include <QPlainTextEdit>

namespace korvane {

class TfrmInfo : public QDialog {
  Q_OBJECT

 public:
  explicit TfrmInfo(QWidget* parent = nullptr);
  ~TfrmInfo() override;

  QPlainTextEdit* Memo1;

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
};

// The info window, created hidden at start-up; hidden again, never
// destroyed, when the user closes it.
extern TfrmInfo* frmInfo;

// The four lines the text box starts with.
QString InfoText();

}  // namespace korvane
