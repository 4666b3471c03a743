#include "u_frmMain.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QScreen>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "calc/antenna.h"
#include "calc/gauge.h"
#include "calc/units.h"
#include "numeric/checked.h"
#include "numeric/numbertext.h"
#include "u_frmInfo.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/ending.h"
#include "ui/dialogs/guard.h"
#include "ui/platform/placement.h"
#include "ui/platform/scaling.h"
#include "ui/platform/waylandwindows.h"

// The icon is compiled into a static library, where nothing else would
// make the linker keep it. The macro works only outside a namespace.
static void InitWindowResources() { Q_INIT_RESOURCE(korvane); }

namespace korvane {

TfrmMain* frmMain = nullptr;

namespace {

// A framed panel with a caption. Its controls are children of one plain
// widget that covers exactly the panel's client area, so their design
// positions are relative to that area.
QWidget* MakePanel(QWidget* parent, QGroupBox*& box, const QString& name, const QString& caption,
                   const TScaler& scale, QRect design, QSize client) {
  box = new QGroupBox(caption, parent);
  box->setObjectName(name);
  box->setAccessibleName(caption);
  box->setGeometry(scale.Rect(design.x(), design.y(), design.width(), design.height()));
  auto* area = new QWidget(box);
  area->setObjectName(name + "Client");
  const int side = (design.width() - client.width()) / 2;
  const int bottom = side;
  const int top = design.height() - client.height() - bottom;
  area->setGeometry(scale.Rect(side, top, client.width(), client.height()));
  return area;
}

// The grey stroke on white at the sizes a window manager asks for, each
// drawn for its size. Read as PNG by name: a reader left to find the format
// itself (as QIcon::addFile leaves it) loads every image format plugin first
// to ask whether it reads the file, a twentieth of the start-up.
QIcon WindowIcon() {
  InitWindowResources();
  QIcon icon;
  for (const char* file :
       {":/korvane/korvane.png", ":/korvane/korvane-32.png", ":/korvane/korvane-48.png"}) {
    QImageReader reader(QString::fromLatin1(file), "png");
    reader.setAutoDetectImageFormat(false);
    icon.addPixmap(QPixmap::fromImage(reader.read()));
  }
  return icon;
}

QStringList VelocityItems() {
  QStringList items;
  for (int percent = 90; percent <= 100; ++percent) items << QString::number(percent);
  return items;
}

QStringList GaugeItems() {
  QStringList items;
  for (const auto& gauge : calc::kGauges) {
    items << QString::fromLatin1(gauge.name.data(), static_cast<qsizetype>(gauge.name.size()));
  }
  return items;
}

// Design values, at 120 pixels per inch.
constexpr int kClientWidth = 612;
constexpr int kClientHeight = 506;
constexpr int kVelocityStart = 7;  // "97"
constexpr int kGaugeStart = 19;    // "16"

}  // namespace

TfrmMain::TfrmMain(QWidget* parent) : QWidget(parent) {
  frmMain = this;
  SetDialogOwner(this);
  BuildLayout();
  DescribeForScreenReaders();
  AddCopyResults();
  BindEvents();
  Guarded([this] { FormCreate(this); });
}

TfrmMain::~TfrmMain() {
  if (frmMain == this) frmMain = nullptr;
}

void TfrmMain::BuildLayout() {
  const TScaler s = TScaler::ForNewWindow();
  setObjectName("frmMain");
  setWindowTitle("Korvane");
  setWindowIcon(WindowIcon());
  // Fixed single border: minimise and close, no maximise, no resizing.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(s.Size(kClientWidth, kClientHeight));
  setFont(s.DesignFont(font()));

  QWidget* top = MakePanel(this, GroupBox3, "GroupBox3", "Driven dipole and wire tools", s,
                           {10, 8, 591, 120}, {587, 95});
  leDipoleFrq = new TLabeledEdit(top, "leDipoleFrq", "Dipole at", FieldKind::kEntry);
  leDipoleFrq->Place(s, 70, 7, 100, 28);
  Label9 = MakeLabel(top, "Label9", "MHz", s, 173, 10);
  Label11 = MakeLabel(top, "Label11", "Velocity", s, 215, 10);
  ComboBox1 = new TComboBox(top, "ComboBox1", Label11, VelocityItems(), kVelocityStart);
  ComboBox1->setGeometry(s.Rect(273, 7, 57, 28));
  Label12 = MakeLabel(top, "Label12", "%", s, 337, 10);
  leDipoleLen = new TLabeledEdit(top, "leDipoleLen", "Dipole length", FieldKind::kResult);
  leDipoleLen->Place(s, 449, 7, 80, 28);
  Label8 = MakeLabel(top, "Label8", "meters", s, 533, 10);
  leDia = new TLabeledEdit(top, "leDia", "Wire diameter", FieldKind::kEntry);
  leDia->Place(s, 104, 56, 100, 28);
  leDia->setToolTip("Wire diameter of the parasitic element");
  Label3 = MakeLabel(top, "Label3", "mm", s, 208, 60);
  Label7 = MakeLabel(top, "Label7", "AWG", s, 251, 60);
  cbAWG = new TComboBox(top, "cbAWG", Label7, GaugeItems(), kGaugeStart);
  cbAWG->setGeometry(s.Rect(288, 56, 54, 28));

  QWidget* middle =
      MakePanel(this, GroupBox1, "GroupBox1",
                "Distance between active antenna and parasitic element (Multiband antenna)", s,
                {10, 138, 591, 115}, {587, 90});
  leFreq = new TLabeledEdit(middle, "leFreq", "Frequency", FieldKind::kEntry);
  leFreq->Place(s, 104, 9, 100, 28);
  Label2 = MakeLabel(middle, "Label2", "MHz", s, 208, 14);
  leAvst = new TLabeledEdit(middle, "leAvst", "Distance", FieldKind::kResult);
  leAvst->Place(s, 392, 9, 100, 28);
  Label13 = MakeLabel(middle, "Label13", "mm", s, 499, 14);
  Button1 = new TButton(middle, "Button1", "Calculate!");
  Button1->setGeometry(s.Rect(392, 49, 100, 31));

  QWidget* bottom =
      MakePanel(this, GroupBox2, "GroupBox2",
                "Distance between active antenna and parasitic element (extend antenna bandwidth)",
                s, {10, 263, 591, 191}, {587, 166});
  leImp = new TLabeledEdit(bottom, "leImp", "Impedance", FieldKind::kEntry);
  leImp->Place(s, 211, 24, 100, 28);
  leImp->setText("50");
  Label6 = MakeLabel(bottom, "Label6", "Ohm", s, 321, 29);
  Label1 = MakeLabel(bottom, "Label1", "F2/F1 should be < 1.3", s, 406, 33);
  leFreq1 = new TLabeledEdit(bottom, "leFreq1", "Frequency active element (F1)", FieldKind::kEntry);
  leFreq1->Place(s, 211, 56, 100, 28);
  Label4 = MakeLabel(bottom, "Label4", "MHz", s, 319, 60);
  leRatio = new TLabeledEdit(bottom, "leRatio", "F2/F1", FieldKind::kResult);
  leRatio->Place(s, 448, 56, 100, 28);
  leFreq2 =
      new TLabeledEdit(bottom, "leFreq2", "Frequency extra resonator (F2)", FieldKind::kEntry);
  leFreq2->Place(s, 211, 92, 100, 28);
  Label5 = MakeLabel(bottom, "Label5", "MHz", s, 321, 94);
  leAvst2 = new TLabeledEdit(bottom, "leAvst2", "Distance", FieldKind::kResult);
  leAvst2->Place(s, 448, 92, 100, 28);
  Label14 = MakeLabel(bottom, "Label14", "mm", s, 553, 94);
  Button2 = new TButton(bottom, "Button2", "Calculate!");
  Button2->setGeometry(s.Rect(456, 129, 100, 31));

  Button4 = new TButton(this, "Button4", "Info");
  Button4->setGeometry(s.Rect(386, 463, 94, 31));
  Button3 = new TButton(this, "Button3", "Exit");
  Button3->setGeometry(s.Rect(495, 463, 94, 31));

  // Depth first: the window's children by their tab order, and inside each
  // panel the panel's children by theirs. Result fields take no focus.
  QWidget* order[] = {leFreq, Button1, leImp,       leFreq1,   leFreq2, Button2,
                      cbAWG,  leDia,   leDipoleFrq, ComboBox1, Button3, Button4};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
  UseOwnTitleBarOnWayland(*this, TitleButton::kMinimise | TitleButton::kClose);
}

void TfrmMain::DescribeForScreenReaders() {
  // A screen reader reads the description after the name: the unit, as
  // the label beside the field shows it.
  const std::pair<QWidget*, QLabel*> units[] = {
      {leDipoleFrq, Label9}, {ComboBox1, Label12}, {leDipoleLen, Label8},
      {leFreq, Label2},      {leAvst, Label13},    {leImp, Label6},
      {leFreq1, Label4},     {leFreq2, Label5},    {leAvst2, Label14}};
  for (const auto& [control, unit] : units) control->setAccessibleDescription(unit->text());
  leDia->setAccessibleDescription(Label3->text() + ". " + leDia->toolTip());
  // The two "Distance" fields and the two "Calculate!" buttons, told apart;
  // the caption label names its field for a screen reader as well.
  for (const auto& [field, name] :
       {std::pair{leAvst, "Distance, multiband"}, std::pair{leAvst2, "Distance, bandwidth"}}) {
    field->setAccessibleName(name);
    field->Caption()->setAccessibleName(name);
  }
  Button1->setAccessibleName("Calculate multiband spacing");
  Button2->setAccessibleName("Calculate bandwidth spacing");
}

void TfrmMain::AddCopyResults() {
  actCopyResults = new QAction("Copy results", this);
  actCopyResults->setObjectName("actCopyResults");
  actCopyResults->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
  actCopyResults->setShortcutContext(Qt::WindowShortcut);
  // The background of the window and of each panel; the fields keep their
  // own edit menu.
  QList<QWidget*> backgrounds = {this};
  for (QGroupBox* panel : {GroupBox3, GroupBox1, GroupBox2}) {
    backgrounds << panel << panel->findChild<QWidget*>(panel->objectName() + "Client");
  }
  for (QWidget* background : backgrounds) {
    background->setContextMenuPolicy(Qt::ActionsContextMenu);
    background->addAction(actCopyResults);
  }
}

void TfrmMain::BindEvents() {
  auto* filter = new TKeyPressFilter(
      this, [this](QObject* sender, char& key) { leFreqKeyPress(sender, key); });
  for (TLabeledEdit* field : {leFreq, leImp, leFreq1, leFreq2, leDia, leDipoleFrq}) {
    field->installEventFilter(filter);
  }
  Bind(leDipoleFrq, &QLineEdit::textChanged, this, [this] { leDipoleFrqChange(leDipoleFrq); });
  Bind(cbAWG, &TComboBox::Change, this, [this] { cbAWGChange(cbAWG); });
  Bind(Button1, &QPushButton::clicked, this, [this] { Button1Click(Button1); });
  Bind(Button2, &QPushButton::clicked, this, [this] { Button2Click(Button2); });
  Bind(Button3, &QPushButton::clicked, this, [this] { Button3Click(Button3); });
  Bind(Button4, &QPushButton::clicked, this, [this] { Button4Click(Button4); });
  Bind(actCopyResults, &QAction::triggered, this,
       [this] { actCopyResultsExecute(actCopyResults); });
}

void TfrmMain::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Centred on the desktop, the rectangle spanned by all monitors, by the
  // window's outer size. A window restored from the task bar stays where
  // the user left it.
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (screen != nullptr) CentreOnShow(*this, *event, screen->virtualGeometry());
  if (focusWidget() == nullptr) leFreq->setFocus(Qt::ActiveWindowFocusReason);
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  // Closing the main window ends the program, like Exit.
  event->accept();
  QCoreApplication::quit();
}

// --- Handlers ------------------------------------------------------------------

void TfrmMain::Button3Click(QObject* /*Sender*/) { QCoreApplication::quit(); }

void TfrmMain::Button4Click(QObject* /*Sender*/) {
  if (frmInfo == nullptr) return;
  frmInfo->OpenOver(OuterGeometry(*this));
  // Back to the main window, whatever the window system does on its own.
  if (!IsEnding() && isVisible()) activateWindow();
}

void TfrmMain::leFreqKeyPress(QObject* /*Sender*/, char& Key) {
  const bool accepted = Key == '\b' || Key == '.' || (Key >= '0' && Key <= '9') ||
                        Key == CurrentNumberFormat().DecimalChar;
  if (!accepted) Key = 0;
}

void TfrmMain::cbAWGChange(QObject* /*Sender*/) {
  // An edited text that names no listed gauge has no row: the diameter stays.
  if (const auto diameter = calc::GaugeDiameter(cbAWG->ItemIndex())) {
    leDia->SetText(FormatFixed(*diameter, 3));
  }
}

void TfrmMain::actCopyResultsExecute(QObject* /*Sender*/) {
  const QString text = QString::fromStdString(ResultsText());
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText(text, QClipboard::Clipboard);
  if (clipboard->supportsSelection()) clipboard->setText(text, QClipboard::Selection);
}

namespace {

// "<caption> <text> <unit>", the unit left out when there is none.
std::string Item(const QLabel& caption, const std::string& text, const QLabel* unit) {
  std::string item = caption.text().toStdString() + ' ' + text;
  if (unit != nullptr) item += ' ' + unit->text().toStdString();
  return item;
}

std::string Item(const TLabeledEdit& field, const QLabel* unit) {
  return Item(*field.Caption(), field.Text(), unit);
}

// " (128 ft 11.1 in), each leg 19.649 meters" for a length of 39.297
// metres; nothing when the text is no finite number.
std::string DipoleExtras(const std::string& length_text, const QLabel& unit) {
  // Also nothing for a length whose inches no double holds.
  const std::optional<double> length = ReadNumber(length_text);
  if (!length || !(std::fabs(*length) <= std::numeric_limits<double>::max() * 0.0254)) return {};
  calc::FeetAndInches imperial = calc::ToFeetAndInches(*length);
  std::string inches = FormatFixed(imperial.inches, 1);
  if (inches == FormatFixed(12.0, 1)) {  // 11.96 in shows as the next foot
    imperial.feet = Add(imperial.feet, 1.0);
    inches = FormatFixed(0.0, 1);
  }
  const std::string sign = *length < 0.0 ? "-" : "";
  return " (" + sign + FormatFixed(imperial.feet, 0) + " ft " + inches + " in), each leg " +
         FormatFixed(calc::LegLength(*length), 3) + ' ' + unit.text().toStdString();
}

std::string Line(const QGroupBox& panel, const std::vector<std::string>& items) {
  std::string line = panel.title().toStdString() + ':';
  for (std::size_t i = 0; i < items.size(); ++i) line += (i == 0 ? " " : "; ") + items[i];
  return line + '\n';
}

}  // namespace

std::string TfrmMain::ResultsText() const {
  return Line(*GroupBox3, {Item(*leDipoleFrq, Label9), Item(*Label11, ComboBox1->Text(), Label12),
                           Item(*leDipoleLen, Label8) + DipoleExtras(leDipoleLen->Text(), *Label8),
                           Item(*leDia, Label3), Item(*Label7, cbAWG->Text(), nullptr)}) +
         Line(*GroupBox1, {Item(*leFreq, Label2), Item(*leAvst, Label13)}) +
         Line(*GroupBox2, {Item(*leImp, Label6), Item(*leFreq1, Label4), Item(*leFreq2, Label5),
                           Item(*leRatio, nullptr), Item(*leAvst2, Label14)});
}

void TfrmMain::FormCreate(QObject* /*Sender*/) {
  leFreq->SetText(FormatGeneral(7.1));
  leDia->SetText(FormatGeneral(1.4));
  leImp->SetText(FormatGeneral(50.0F));
  leFreq1->SetText(FormatGeneral(3.68));
  leFreq2->SetText(FormatGeneral(3.72));
  leDipoleFrq->SetText(FormatGeneral(3.7));  // its change runs the dipole calculation
  leDipoleFrqChange(nullptr);
  Button1Click(nullptr);
  Button2Click(nullptr);
}

void TfrmMain::leDipoleFrqChange(QObject* /*Sender*/) {
  const std::string frequency_text = leDipoleFrq->Text();
  // The velocity is converted first: a bad velocity wins over the separator.
  const double velocity = calc::VelocityFactor(ParseNumber(ComboBox1->Text()));
  if (HasWrongDecimalSeparator(frequency_text, CurrentNumberFormat().DecimalChar)) {
    ShowNotice("The decimal separator is wrong! Please correct!");
    return;
  }
  const double frequency = ParseNumber(leDipoleFrq->Text());
  leDipoleLen->SetText(FormatFixed(calc::DipoleLength(frequency, velocity), 3));
}

void TfrmMain::Button1Click(QObject* /*Sender*/) {
  const double frequency = ParseNumber(leFreq->Text());
  const double diameter = ParseNumber(leDia->Text());
  leAvst->SetText(FormatFixed(calc::MultibandSpacing(frequency, diameter), 1));
}

void TfrmMain::Button2Click(QObject* /*Sender*/) {
  // Reads, conversions and writes interleave in this order: the ratio is
  // shown before the impedance is read and before the spacing can fail.
  const double f2_first = ParseNumber(leFreq2->Text());
  const double f1_first = ParseNumber(leFreq1->Text());
  const double ratio = calc::FrequencyRatio(f2_first, f1_first);
  const double diameter = ParseNumber(leDia->Text());
  const double f1 = ParseNumber(leFreq1->Text());
  const double f2 = ParseNumber(leFreq2->Text());
  leRatio->SetText(FormatFixed(ratio, 8));
  const double t = calc::DiameterOverWavelength(f2, diameter);
  const double impedance = ParseNumber(leImp->Text());
  leAvst2->SetText(FormatFixed(calc::ResonatorSpacing(t, impedance, f1, f2), 1));
}

}  // namespace korvane
