// The main window: three panels (dipole and wire tools, multiband spacing,
// bandwidth spacing) and the Info and Exit buttons.
#pragma once

#include <QAction>
#include <QGroupBox>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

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
  // result with the input texts it was worked out from, each with its
  // caption and unit, values without surrounding blanks; after the dipole
  // length also its length in feet and inches and each leg's length, when
  // the length field holds a finite number. A result whose inputs the
  // window no longer shows names the inputs it came from and what the
  // window shows now. Copying reads texts only: it writes and works out
  // nothing.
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

  // Ctrl+Shift+C anywhere in the window, on every keyboard layout, and the
  // context menu of the window's and the panels' background.
  QAction* actCopyResults;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // An input of a calculation as the copied text names it.
  struct TInput {
    const QLabel* caption;
    const QWidget* control;  // a field or a combo box
    const QLabel* unit;      // null: none
  };
  // The texts of a result's inputs when it was written, in the order of
  // InputsOf, and the text written. Kept for the copied text alone; every
  // calculation reads its fields afresh.
  struct TWorkedOut {
    QStringList inputs;
    QString result;
  };

  // A velocity typed into its box is applied when the typing is finished
  // (Enter, or the focus leaves the box); until then the length is marked
  // as not worked out for it. One chosen from the list is applied at once.
  void VelocityChosen();
  void VelocityEdited();
  void VelocityTypingFinished(bool enter);
  void MarkLengthPending(bool pending, bool say = true);

  void BuildLayout();
  void DescribeForScreenReaders();
  void AddCopyResults();
  void BindEvents();
  std::vector<TInput> InputsOf(const QLineEdit* result) const;
  // Writes a calculation's text into result, noting first the inputs it was
  // worked out from as the window shows them (the copy's provenance): the
  // write can start another handler that changes them.
  void WriteResult(TLabeledEdit& result, const std::string& text);
  QStringList ResultItems(const std::vector<const TLabeledEdit*>& results,
                          const std::vector<const QWidget*>& order) const;
  QStringList WireItems() const;
  QString ResultItem(const TLabeledEdit& result) const;

  std::map<const QLineEdit*, TWorkedOut> worked_out_;
  bool window_keys_watched_ = false;
  bool velocity_typed_ = false;  // typed into its box and not applied yet
  bool length_pending_ = false;  // the length is marked as not worked out
};

// The main window, from its creation to the end of the run.
extern TfrmMain* frmMain;

}  // namespace korvane
