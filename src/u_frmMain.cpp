#include "u_frmMain.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>
#include <QStatusBar>
#include <QThread>
#include <QWindow>
#include <algorithm>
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
#include "ui/accessibility/accessibility.h"
#include "ui/controls/balloon.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/ending.h"
#include "ui/dialogs/guard.h"
#include "ui/platform/placement.h"
#include "ui/platform/platform.h"
#include "ui/platform/scaling.h"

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

// What the entry filter lets through, for the balloon at a field that
// refused a key: digits, "." and the decimal separator.
QString EntryHint() {
  const char decimal = CurrentNumberFormat().DecimalChar;
  if (decimal == '.') return QStringLiteral("Only digits and \".\" can be typed here.");
  return QStringLiteral("Only digits, \".\" and \"%1\" can be typed here.")
      .arg(QChar::fromLatin1(decimal));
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
  // The velocity box's focus leaves it while the window's controls go.
  ComboBox1->lineEdit()->disconnect(this);
  ComboBox1->disconnect(this);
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
  // Left of the buttons, the last note a balloon showed (a refused key, a
  // copy), where a screen reader's "read the status bar" finds it again.
  // Empty, it takes no room, or a review of the window by line reads it
  // out as a bare "status bar"; it is never hidden, since a screen reader
  // that met it hidden would still take it for hidden once shown (Orca 43
  // hears that it shows, not that it is visible) and not find it.
  auto* status = new QStatusBar(this);
  status->setObjectName("StatusLine");  // named by its message
  status->setSizeGripEnabled(false);
  const QRect line = s.Rect(10, 463, 366, 31);
  status->setGeometry(QRect(line.topLeft(), QSize(0, 0)));
  connect(status, &QStatusBar::messageChanged, status, [status, line](const QString& message) {
    status->setGeometry(message.isEmpty() ? QRect(line.topLeft(), QSize(0, 0)) : line);
  });

  // Depth first: the window's children by their tab order, and inside each
  // panel the panel's children by theirs. Result fields take no focus.
  QWidget* order[] = {leFreq, Button1, leImp,       leFreq1,   leFreq2, Button2,
                      cbAWG,  leDia,   leDipoleFrq, ComboBox1, Button3, Button4};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);
  SetTitleButtons(*this, TitleButton::kMinimise | TitleButton::kClose);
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
  // A gauge chosen in its box writes the diameter beside it, which is why
  // the user chose it.
  AnnounceChangesFromElsewhere(*leDia, Label3->text());
  // The gauge box is described by the diameter the field beside it holds,
  // which a screen reader says with the box ("Where am I" too).
  const auto describe_gauge = [this] {
    cbAWG->setAccessibleDescription(
        leDia->accessibleName() + ' ' +
        (leDia->text().isEmpty() ? QStringLiteral("empty") : leDia->text()) + ' ' + Label3->text());
  };
  describe_gauge();
  connect(leDia, &QLineEdit::textChanged, this, describe_gauge);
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
      this, [this](QObject* sender, char& key) { leFreqKeyPress(sender, key); }, EntryHint);
  for (TLabeledEdit* field : {leFreq, leImp, leFreq1, leFreq2, leDia, leDipoleFrq}) {
    field->installEventFilter(filter);
  }
  Bind(leDipoleFrq, &QLineEdit::textChanged, this, [this] { leDipoleFrqChange(leDipoleFrq); });
  Bind(cbAWG, &TComboBox::Change, this, [this] { cbAWGChange(cbAWG); });
  // The velocity: a choice from the list (the drop-down, Up and Down, the
  // wheel) works the length out again at once, as a change of the frequency
  // does; a typed one when the typing is finished, so that a half-typed
  // velocity raises no error.
  connect(ComboBox1, &QComboBox::currentTextChanged, this, [this] { VelocityEdited(); });
  Bind(ComboBox1, &QComboBox::activated, this, [this] { VelocityChosen(); });
  Bind(ComboBox1->lineEdit(), &QLineEdit::returnPressed, this,
       [this] { VelocityTypingFinished(true); });
  Bind(ComboBox1->lineEdit(), &QLineEdit::editingFinished, this, [this] {
    // The focus left for another control of the window; the window losing
    // the focus (another program, the window closing) leaves the typing as
    // it is, with no error dialog.
    const QWidget* now = focusWidget();
    if (now != ComboBox1 && now != ComboBox1->lineEdit()) VelocityTypingFinished(false);
  });
  // A press of Calculate! says its results even when they did not change:
  // the user asked for them.
  Bind(Button1, &QPushButton::clicked, this, [this] {
    Button1Click(Button1);
    AnnounceResult(*leAvst);
  });
  Bind(Button2, &QPushButton::clicked, this, [this] {
    Button2Click(Button2);
    AnnounceResult(*leRatio);
    AnnounceResult(*leAvst2);
  });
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
  // Key presses reach the window's QWindow after the shortcuts have had
  // their turn: what no shortcut took is looked at there.
  if (!window_keys_watched_ && windowHandle() != nullptr) {
    windowHandle()->installEventFilter(this);
    window_keys_watched_ = true;
  }
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
  // Ctrl+Shift+C on a layout with no Latin C: the key where C is.
  if (watched == windowHandle() && event->type() == QEvent::KeyPress &&
      IsShortcutByPlace(*static_cast<QKeyEvent*>(event), actCopyResults->shortcut())) {
    actCopyResults->trigger();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TfrmMain::closeEvent(QCloseEvent* event) {
  // Closing the main window ends the program, like Exit.
  event->accept();
  Button3Click(nullptr);
}

// --- Handlers ------------------------------------------------------------------

// The event loop ends. Not through QCoreApplication::quit(): Qt 6 makes that
// a request to close every window first, which any window may refuse (a
// window waiting for its last frame under Wayland does, for a moment), and
// then the program would not end at all. Outside any event loop there is
// nothing to end (and ending one would end the next before it runs).
void TfrmMain::Button3Click(QObject* /*Sender*/) {
  if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(0);
}

void TfrmMain::Button4Click(QObject* /*Sender*/) {
  if (frmInfo == nullptr) return;
  frmInfo->OpenOver(OuterGeometry(*this));
  // Back to the main window, whatever the window system does on its own.
  if (!IsEnding() && isVisible()) ActivateAfterModal(*this);
}

void TfrmMain::VelocityEdited() {
  if (velocity_typed_) return;
  velocity_typed_ = true;
  // Marked once the event is handled: a choice from the list changes the
  // text first and is applied right after.
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (velocity_typed_) MarkLengthPending(true);
      },
      Qt::QueuedConnection);
}

void TfrmMain::VelocityChosen() {
  // Cleared first: an error dialog that this raises takes the focus from
  // the box, which finishes its typing once more.
  velocity_typed_ = false;
  leDipoleFrqChange(ComboBox1);
  // Said even when the length came out as it was: the user asked for it.
  AnnounceResult(*leDipoleLen);
}

void TfrmMain::VelocityTypingFinished(bool enter) {
  // Enter applies a velocity that failed before once more.
  if (!velocity_typed_ && !(enter && length_pending_)) return;
  // Marked until the length is written: after an error the length is
  // still not the velocity's.
  MarkLengthPending(true, false);
  VelocityChosen();
}

void TfrmMain::MarkLengthPending(bool pending, bool say) {
  if (pending == length_pending_) return;
  length_pending_ = pending;
  // Struck through on the screen; a screen reader hears it in the field's
  // description, and once when the mark appears.
  QFont font = leDipoleLen->font();
  font.setStrikeOut(pending);
  leDipoleLen->setFont(font);
  const QString note = QStringLiteral("not worked out for the velocity typed; Enter applies it");
  leDipoleLen->setAccessibleDescription(pending ? Label8->text() + ". " + note : Label8->text());
  leDipoleLen->setToolTip(pending ? "Not worked out for the velocity typed; Enter applies it."
                                  : QString());
  if (pending && say && isVisible()) {
    TAnnouncer::Of(*this).Say(leDipoleLen->accessibleName() + ' ' + note);
  }
}

void TfrmMain::leFreqKeyPress(QObject* /*Sender*/, char& Key) {
  const bool accepted = Key == '\b' || Key == '.' || (Key >= '0' && Key <= '9') ||
                        Key == CurrentNumberFormat().DecimalChar;
  if (!accepted) Key = 0;
}

void TfrmMain::cbAWGChange(QObject* /*Sender*/) {
  // An edited text that names no listed gauge has no row: the diameter stays.
  if (const auto diameter = calc::GaugeDiameter(cbAWG->ItemIndex())) {
    const std::string text = FormatFixed(*diameter, 3);
    WriteResult(*leDia, text);
  }
}

void TfrmMain::actCopyResultsExecute(QObject* /*Sender*/) {
  const QString text = QString::fromStdString(ResultsText());
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText(text, QClipboard::Clipboard);
  if (clipboard->supportsSelection()) clipboard->setText(text, QClipboard::Selection);
  // Said where the user looks: at the focused control, or mid-window.
  QWidget* focus = focusWidget();
  TBalloon::ShowAt(focus != nullptr && focus->isVisible() ? *focus : *this,
                   QStringLiteral("Results copied to the clipboard."));
}

namespace {

// A value as the calculations read it: without the blanks and control
// characters at its ends.
QString Trimmed(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && text[begin].unicode() <= 32) ++begin;
  while (end > begin && text[end - 1].unicode() <= 32) --end;
  return text.mid(begin, end - begin);
}

QString ControlText(const QWidget* control) {
  if (const auto* box = qobject_cast<const QComboBox*>(control)) return box->currentText();
  return static_cast<const QLineEdit*>(control)->text();
}

// "<caption> <text> <unit>", the unit left out when there is none.
QString Item(const QLabel* caption, const QString& text, const QLabel* unit) {
  QString item = caption->text() + ' ' + Trimmed(text);
  if (unit != nullptr) item += ' ' + unit->text();
  return item;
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

QString Line(const QGroupBox& panel, const QStringList& items) {
  return panel.title() + ": " + items.join("; ") + '\n';
}

}  // namespace

std::vector<TfrmMain::TInput> TfrmMain::InputsOf(const QLineEdit* result) const {
  const TInput dipole_at{leDipoleFrq->Caption(), leDipoleFrq, Label9};
  const TInput velocity{Label11, ComboBox1, Label12};
  const TInput diameter{leDia->Caption(), leDia, Label3};
  const TInput frequency{leFreq->Caption(), leFreq, Label2};
  const TInput impedance{leImp->Caption(), leImp, Label6};
  const TInput f1{leFreq1->Caption(), leFreq1, Label4};
  const TInput f2{leFreq2->Caption(), leFreq2, Label5};
  if (result == leDipoleLen) return {dipole_at, velocity};
  if (result == leDia) return {{Label7, cbAWG, nullptr}};
  if (result == leAvst) return {frequency, diameter};
  if (result == leRatio) return {f1, f2};
  if (result == leAvst2) return {impedance, f1, f2, diameter};
  return {};
}

void TfrmMain::WriteResult(TLabeledEdit& result, const std::string& text) {
  TWorkedOut& noted = worked_out_[&result];
  noted.inputs.clear();
  for (const TInput& input : InputsOf(&result)) noted.inputs << ControlText(input.control);
  noted.result = QString::fromStdString(text);
  result.SetText(text);
}

QString TfrmMain::ResultItem(const TLabeledEdit& result) const {
  const std::pair<const QLineEdit*, const QLabel*> units[] = {
      {leDipoleLen, Label8}, {leAvst, Label13}, {leAvst2, Label14}};
  const QLabel* unit = nullptr;
  for (const auto& [field, field_unit] : units) {
    if (field == &result) unit = field_unit;
  }
  QString item = Item(result.Caption(), result.text(), unit);
  if (&result == leDipoleLen) {
    item += QString::fromStdString(DipoleExtras(Trimmed(result.text()).toStdString(), *Label8));
  }
  return item;
}

QStringList TfrmMain::ResultItems(const std::vector<const TLabeledEdit*>& results,
                                  const std::vector<const QWidget*>& order) const {
  QStringList current;  // results the window's inputs give
  QStringList earlier;  // results of inputs the window no longer shows
  std::vector<const QWidget*> used;
  for (const TLabeledEdit* result : results) {
    const auto noted = worked_out_.find(result);
    if (noted == worked_out_.end() || noted->second.result != result->text()) {
      earlier << (result->text().isEmpty() ? result->Caption()->text() + ": not worked out yet"
                                           : ResultItem(*result) + " (inputs not known)");
      continue;
    }
    const std::vector<TInput> inputs = InputsOf(result);
    QStringList then;
    QStringList now;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
      const TInput& input = inputs[i];
      const QString& was = noted->second.inputs[static_cast<qsizetype>(i)];
      const QString is = ControlText(input.control);
      then << Item(input.caption, was, input.unit);
      if (Trimmed(was) != Trimmed(is)) now << Item(input.caption, is, input.unit);
    }
    if (now.isEmpty()) {
      current << ResultItem(*result);
      for (const TInput& input : inputs) used.push_back(input.control);
    } else {
      earlier << ResultItem(*result) + ", worked out from " + then.join(", ") +
                     " (the window now shows " + now.join(", ") + ')';
    }
  }
  // The inputs of the current results, each once, in the panel's order.
  QStringList items;
  for (const QWidget* control : order) {
    if (std::find(used.begin(), used.end(), control) == used.end()) continue;
    for (const TLabeledEdit* result : results) {
      const std::vector<TInput> inputs = InputsOf(result);
      const auto input = std::find_if(inputs.begin(), inputs.end(),
                                      [control](const TInput& i) { return i.control == control; });
      if (input != inputs.end()) {
        items << Item(input->caption, ControlText(control), input->unit);
        break;
      }
    }
  }
  return items + current + earlier;
}

QStringList TfrmMain::WireItems() const {
  // The diameter is the gauge's while it holds the text the gauge wrote.
  const QString diameter = Item(leDia->Caption(), leDia->text(), Label3);
  const QString gauge = Item(Label7, cbAWG->currentText(), nullptr);
  const auto noted = worked_out_.find(leDia);
  if (noted == worked_out_.end() || noted->second.result != leDia->text()) {
    return {diameter, gauge + " (not applied to the wire diameter)"};
  }
  const QString was = noted->second.inputs.value(0);
  if (Trimmed(was) == Trimmed(cbAWG->currentText())) return {diameter, gauge};
  return {diameter + ", worked out from " + Item(Label7, was, nullptr) + " (the window now shows " +
          gauge + ')'};
}

std::string TfrmMain::ResultsText() const {
  const QString text =
      Line(*GroupBox3, ResultItems({leDipoleLen}, {leDipoleFrq, ComboBox1}) + WireItems()) +
      Line(*GroupBox1, ResultItems({leAvst}, {leFreq, leDia})) +
      Line(*GroupBox2, ResultItems({leRatio, leAvst2}, {leImp, leFreq1, leFreq2, leDia}));
  return text.toStdString();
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
  const double frequency = ParseNumber(frequency_text);
  const std::string length = FormatFixed(calc::DipoleLength(frequency, velocity), 3);
  // Worked out with the velocity the box shows, typed or chosen.
  velocity_typed_ = false;
  MarkLengthPending(false);
  WriteResult(*leDipoleLen, length);
}

void TfrmMain::Button1Click(QObject* /*Sender*/) {
  const double frequency = ParseNumber(leFreq->Text());
  const double diameter = ParseNumber(leDia->Text());
  const std::string spacing = FormatFixed(calc::MultibandSpacing(frequency, diameter), 1);
  WriteResult(*leAvst, spacing);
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
  const std::string ratio_text = FormatFixed(ratio, 8);
  WriteResult(*leRatio, ratio_text);
  const double t = calc::DiameterOverWavelength(f2, diameter);
  const double impedance = ParseNumber(leImp->Text());
  const std::string spacing = FormatFixed(calc::ResonatorSpacing(t, impedance, f1, f2), 1);
  WriteResult(*leAvst2, spacing);
}

}  // namespace korvane
