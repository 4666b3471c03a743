// The main window: three panels (dipole and wire tools, multiband spacing,
// bandwidth spacing) and the Info and Exit buttons.
#pragma once

#include <QAction>
#include <QGroupBox>
#include <QWidget>
#include <string>

#include "ui/controls/controls.h"

namespace korvane {

class TfrmMain : public QWidget {
  Q_OBJECT

 public:
  explicit TfrmMain(QWidget* parent = nullptr);
  ~TfrmMain() override;

  // Handlers. Each takes the sender of its event and does not use it;
  // handlers call one another directly with no sender.
  void Button1Click(QObject* Sender);
  void Button2Click(QObject* Sender);
  void Button3Click(QObject* Sender);
  void Button4Click(QObject* Sender);
  void cbAWGChange(QObject* Sender);
  void FormCreate(QObject* Sender);
  void leDipoleFrqChange(QObject* Sender);
  void leFreqKeyPress(QObject* Sender, char& Key);
  void actCopyResultsExecute(QObject* Sender);

  // What "Copy results" puts on the clipboard: one line per panel, each
  // input and result with its caption and unit as the fields show them;
  // after the dipole length also its length in feet and inches and each
  // leg's length, when the length field holds a finite number.
  std::string ResultsText() const;

  // Top panel: driven dipole and wire tools.
  QGroupBox* GroupBox3;
  TLabeledEdit* leDipoleFrq;
  QLabel* Label9;
  QLabel* Label11;
  TComboBox* ComboBox1;
  QLabel* Label12;
  TLabeledEdit* leDipoleLen;
  QLabel* Label8;
  TLabeledEdit* leDia;
  QLabel* Label3;
  QLabel* Label7;
  TComboBox* cbAWG;

  // Middle panel: multiband parasitic element.
  QGroupBox* GroupBox1;
  TLabeledEdit* leFreq;
  QLabel* Label2;
  TLabeledEdit* leAvst;
  QLabel* Label13;
  TButton* Button1;

  // Bottom panel: bandwidth resonator.
  QGroupBox* GroupBox2;
  TLabeledEdit* leImp;
  QLabel* Label6;
  QLabel* Label1;
  TLabeledEdit* leFreq1;
  QLabel* Label4;
  TLabeledEdit* leRatio;
  TLabeledEdit* leFreq2;
  QLabel* Label5;
  TLabeledEdit* leAvst2;
  QLabel* Label14;
  TButton* Button2;

  TButton* Button4;  // Info
  TButton* Button3;  // Exit

  // Ctrl+Shift+C anywhere in the window, and the context menu of the
  // window's and the panels' background.
  QAction* actCopyResults;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildLayout();
  void DescribeForScreenReaders();
  void AddCopyResults();
  void BindEvents();
};

// The main window, from its creation to the end of the run.
extern TfrmMain* frmMain;

}  // namespace korvane
