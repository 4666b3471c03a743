// The main window as the user meets it: layout and scaling, focus and tab
// order, result fields, hints, names, the ways the program ends, and the
// gauge box that fills the wire diameter.
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QPalette>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

#include "u_frmInfo.h"
#include "u_frmMain.h"
#include "ui/accessibility/accessibility.h"
#include "ui/controls/balloon.h"
#include "ui/dialogs/guard.h"
#include "ui/platform/scaling.h"
#include "windowtest.h"

namespace {

using korvane::frmInfo;
using korvane::frmMain;
using korvane::testing::ClickThroughWindow;
using korvane::testing::FocusName;
using korvane::testing::LoopWatchdog;

// The caption label of a control: the label that names it as its buddy.
QLabel* CaptionOf(const QWidget* control) {
  QLabel* found = nullptr;
  for (QLabel* label : frmMain->findChildren<QLabel*>()) {
    if (label->buddy() == control) {
      if (found != nullptr) return nullptr;  // two captions: none is the one
      found = label;
    }
  }
  return found;
}

// Every control's rectangle in its parent: the design values at 120 PPI,
// and qRound(v * 0.8) at 96 PPI, worked out by hand. A panel's controls sit
// in its client area (the panel's one plain child), the panels and the two
// buttons on the window. A label sizes itself to its text, so only its
// position is given (an empty size).
struct ControlRect {
  const char* name;
  const char* parent;  // the panel whose client area holds it; "" for the window
  QRect at120;
  QRect at96;
};

const ControlRect kControlRects[] = {
    {"GroupBox3", "", {10, 8, 591, 120}, {8, 6, 473, 96}},
    {"GroupBox3Client", "GroupBox3", {2, 23, 587, 95}, {2, 18, 470, 76}},
    {"GroupBox1", "", {10, 138, 591, 115}, {8, 110, 473, 92}},
    {"GroupBox1Client", "GroupBox1", {2, 23, 587, 90}, {2, 18, 470, 72}},
    {"GroupBox2", "", {10, 263, 591, 191}, {8, 210, 473, 153}},
    {"GroupBox2Client", "GroupBox2", {2, 23, 587, 166}, {2, 18, 470, 133}},
    {"Button4", "", {386, 463, 94, 31}, {309, 370, 75, 25}},
    {"Button3", "", {495, 463, 94, 31}, {396, 370, 75, 25}},
    {"leDipoleFrq", "GroupBox3", {70, 7, 100, 28}, {56, 6, 80, 22}},
    {"Label9", "GroupBox3", {173, 10, 0, 0}, {138, 8, 0, 0}},
    {"Label11", "GroupBox3", {215, 10, 0, 0}, {172, 8, 0, 0}},
    {"ComboBox1", "GroupBox3", {273, 7, 57, 28}, {218, 6, 46, 22}},
    {"Label12", "GroupBox3", {337, 10, 0, 0}, {270, 8, 0, 0}},
    {"leDipoleLen", "GroupBox3", {449, 7, 80, 28}, {359, 6, 64, 22}},
    {"Label8", "GroupBox3", {533, 10, 0, 0}, {426, 8, 0, 0}},
    {"leDia", "GroupBox3", {104, 56, 100, 28}, {83, 45, 80, 22}},
    {"Label3", "GroupBox3", {208, 60, 0, 0}, {166, 48, 0, 0}},
    {"Label7", "GroupBox3", {251, 60, 0, 0}, {201, 48, 0, 0}},
    {"cbAWG", "GroupBox3", {288, 56, 54, 28}, {230, 45, 43, 22}},
    {"leFreq", "GroupBox1", {104, 9, 100, 28}, {83, 7, 80, 22}},
    {"Label2", "GroupBox1", {208, 14, 0, 0}, {166, 11, 0, 0}},
    {"leAvst", "GroupBox1", {392, 9, 100, 28}, {314, 7, 80, 22}},
    {"Label13", "GroupBox1", {499, 14, 0, 0}, {399, 11, 0, 0}},
    {"Button1", "GroupBox1", {392, 49, 100, 31}, {314, 39, 80, 25}},
    {"leImp", "GroupBox2", {211, 24, 100, 28}, {169, 19, 80, 22}},
    {"Label6", "GroupBox2", {321, 29, 0, 0}, {257, 23, 0, 0}},
    {"Label1", "GroupBox2", {406, 33, 0, 0}, {325, 26, 0, 0}},
    {"leFreq1", "GroupBox2", {211, 56, 100, 28}, {169, 45, 80, 22}},
    {"Label4", "GroupBox2", {319, 60, 0, 0}, {255, 48, 0, 0}},
    {"leRatio", "GroupBox2", {448, 56, 100, 28}, {358, 45, 80, 22}},
    {"leFreq2", "GroupBox2", {211, 92, 100, 28}, {169, 74, 80, 22}},
    {"Label5", "GroupBox2", {321, 94, 0, 0}, {257, 75, 0, 0}},
    {"leAvst2", "GroupBox2", {448, 92, 100, 28}, {358, 74, 80, 22}},
    {"Label14", "GroupBox2", {553, 94, 0, 0}, {442, 75, 0, 0}},
    {"Button2", "GroupBox2", {456, 129, 100, 31}, {365, 103, 80, 25}},
};

struct LayoutFacts {
  bool at120;
  QSize client;    // 612 x 506 -> 489.6, 404.8 at 96 PPI
  int captionGap;  // 3 -> 2.4
};

const LayoutFacts kAt96 = {false, {490, 405}, 2};
const LayoutFacts kAt120 = {true, {612, 506}, 3};

}  // namespace

Q_DECLARE_METATYPE(LayoutFacts)

class TestFrmMain : public korvane::testing::WindowTestCase {
  Q_OBJECT

 private slots:
  void layout_data();
  void layout();
  void layout120();
  void windowIsFixedSizeWithoutMaximise();
  void iconShowsTheStroke();
  void startFocusInFrequency();
  void tabCycle();
  void resultFieldsTakeNoFocus();
  void onlyWireDiameterHasHint();
  void controlNames_data();
  void controlNames();
  void accessibleValuesAndStates();
  void announcementsSaidOnceInOrder_data();
  void announcementsSaidOnceInOrder();
  void announcerIsHiddenStatusBarNotification();
  void contextMenusKeepTheirItems_data();
  void contextMenusKeepTheirItems();
  void resultTextIsReadable_data();
  void resultTextIsReadable();
  void programEndsWithZero_data();
  void programEndsWithZero();
  void focusedButtonPressedByKey_data();
  void focusedButtonPressedByKey();
  void velocityChosenWorksTheLengthOut_data();
  void velocityChosenWorksTheLengthOut();
  void velocityTypedAppliedWhenFinished_data();
  void velocityTypedAppliedWhenFinished();
  void velocityErrorsWhenApplied();

  void gaugeBoxAtStart();
  void gaugeChosenFromList_data();
  void gaugeChosenFromList();
  void gaugeTyped_data();
  void gaugeTyped();
  void arrowDownStepsOnFromTypedGauge();
  void choosingTheShownGaugeAppliesIt();

  void copiedResultsGoWithTheirInputs_data();
  void copiedResultsGoWithTheirInputs();
  void copyIsConfirmed();
  void refusedKeyHintNamesTheSeparator_data();
  void refusedKeyHintNamesTheSeparator();
  void noteStaysUntilTheUserGoesOn_data();
  void noteStaysUntilTheUserGoesOn();
  void copyShortcutOnLayoutWithoutLatinLetters_data();
  void copyShortcutOnLayoutWithoutLatinLetters();

 private:
  void CheckLayout(const LayoutFacts& facts);
};

// --- Layout -------------------------------------------------------------------

void TestFrmMain::CheckLayout(const LayoutFacts& facts) {
  QVERIFY(korvane::testing::ShowMainWindow());
  QCOMPARE(frmMain->size(), facts.client);
  for (const ControlRect& row : kControlRects) {
    const QList<QWidget*> named = frmMain->findChildren<QWidget*>(row.name);
    QVERIFY2(named.size() == 1, row.name);
    const QWidget* control = named.first();
    // On the window; a client area in its panel; any other control in its
    // panel's client area.
    const QString panel = row.parent;
    const QString holder = panel.isEmpty()                        ? QString("frmMain")
                           : QString(row.name).endsWith("Client") ? panel
                                                                  : panel + "Client";
    QVERIFY2(control->parentWidget()->objectName() == holder,
             qPrintable(QString("%1 in %2").arg(row.name, control->parentWidget()->objectName())));
    const QRect want = facts.at120 ? row.at120 : row.at96;
    const QRect got = want.isEmpty() ? QRect(control->pos(), QSize()) : control->geometry();
    const QRect expected = want.isEmpty() ? QRect(want.topLeft(), QSize()) : want;
    QVERIFY2(got == expected, qPrintable(QString("%1: %2,%3 %4x%5")
                                             .arg(row.name)
                                             .arg(got.x())
                                             .arg(got.y())
                                             .arg(got.width())
                                             .arg(got.height())));
  }

  const auto fields = frmMain->findChildren<korvane::TLabeledEdit*>();
  QCOMPARE(fields.size(), 10);
  for (const korvane::TLabeledEdit* field : fields) {
    const QLabel* label = CaptionOf(field);
    QVERIFY2(label != nullptr, qPrintable(field->objectName()));
    QCOMPARE(label->parentWidget(), field->parentWidget());
    const QRect f = field->geometry();
    const QRect l = label->geometry();
    // Right edge a gap left of the field, centred on it up to integer halving.
    QCOMPARE(l.x() + l.width(), f.x() - facts.captionGap);
    const int centreOffsetTwice = (2 * l.y() + l.height()) - (2 * f.y() + f.height());
    QVERIFY2(qAbs(centreOffsetTwice) <= 1, qPrintable(QString("%1: label %2+%3, field %4+%5")
                                                          .arg(field->objectName())
                                                          .arg(l.y())
                                                          .arg(l.height())
                                                          .arg(f.y())
                                                          .arg(f.height())));
  }

  // Centred on the desktop by its outer size, in whole pixels.
  const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
  const QRect outer = frmMain->frameGeometry();
  QCOMPARE(outer.topLeft(), desktop.topLeft() + QPoint((desktop.width() - outer.width()) / 2,
                                                       (desktop.height() - outer.height()) / 2));
}

void TestFrmMain::layout_data() {
  QTest::addColumn<double>("ppi");
  QTest::addColumn<LayoutFacts>("facts");
  QTest::newRow("96ppi_scaled_by_0_8") << 96.0 << kAt96;
  QTest::newRow("120ppi_design_values") << 120.0 << kAt120;
}

void TestFrmMain::layout() {
  QFETCH(double, ppi);
  QFETCH(LayoutFacts, facts);
  korvane::SetScalingPpiOverride(ppi);
  korvane::testing::CreateWindows();
  CheckLayout(facts);
}

// The screen's own resolution, without the override: run by CTest with a
// logical 120 PPI screen, where the design values apply unchanged.
void TestFrmMain::layout120() {
  const double screenPpi = QGuiApplication::primaryScreen()->logicalDotsPerInch();
  if (screenPpi != 120.0) QSKIP("needs a screen of logical 120 PPI (QT_FONT_DPI=120)");
  CheckLayout(kAt120);
}

void TestFrmMain::windowIsFixedSizeWithoutMaximise() {
  QCOMPARE(frmMain->windowTitle(), QString("Korvane"));
  const Qt::WindowFlags flags = frmMain->windowFlags();
  QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
  QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
  QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
  QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
  QVERIFY(korvane::testing::ShowMainWindow());
  const QSize size = frmMain->size();
  QCOMPARE(frmMain->minimumSize(), size);
  QCOMPARE(frmMain->maximumSize(), size);
  frmMain->resize(size + QSize(100, 50));
  QCOMPARE(frmMain->size(), size);
}

// A missing resource still gives a non-null icon, so the pixels are what
// counts: grey on the diagonal from lower left to upper right, white
// elsewhere, at each size a window manager asks for.
void TestFrmMain::iconShowsTheStroke() {
  const QIcon icon = frmMain->windowIcon();
  QCOMPARE(icon.availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {48, 48}}));
  for (const int size : {16, 32, 48}) {
    const QImage image = icon.pixmap(QSize(size, size), 1.0).toImage();
    QCOMPARE(image.size(), QSize(size, size));
    const int scale = size / 16;
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        // Distance from the diagonal x + y = 15 of the 16-pixel design.
        const int d = (x / scale) + (y / scale) - 15;
        const QColor c = image.pixelColor(x, y);
        const bool inside = x >= scale && y >= scale && x < size - scale && y < size - scale;
        const QString where =
            QString("%1 px icon at %2,%3: %4").arg(size).arg(x).arg(y).arg(c.name());
        if (qAbs(d) <= 1 && inside) {
          QVERIFY2(c.red() == c.green() && c.green() == c.blue() && qAbs(c.red() - 128) <= 16,
                   qPrintable(where));
        } else if (qAbs(d) >= 3) {
          QVERIFY2(c == QColor(Qt::white), qPrintable(where));
        }
      }
    }
  }
}

// --- Focus ----------------------------------------------------------------------

void TestFrmMain::startFocusInFrequency() {
  QVERIFY(korvane::testing::ShowMainWindow());
  // The middle panel's field, although the top panel stands above it.
  KORVANE_TRY_COMPARE(FocusName(), QString("leFreq"));
}

void TestFrmMain::tabCycle() {
  QVERIFY(korvane::testing::ShowMainWindow());
  KORVANE_TRY_COMPARE(FocusName(), QString("leFreq"));
  const QStringList cycle = {"Button1", "leImp",       "leFreq1",   "leFreq2", "Button2", "cbAWG",
                             "leDia",   "leDipoleFrq", "ComboBox1", "Button3", "Button4", "leFreq"};
  for (const QString& next : cycle) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(FocusName(), next);
  }
}

void TestFrmMain::resultFieldsTakeNoFocus() {
  QVERIFY(korvane::testing::ShowMainWindow());
  KORVANE_TRY_COMPARE(FocusName(), QString("leFreq"));
  for (korvane::TLabeledEdit* field :
       {frmMain->leDipoleLen, frmMain->leAvst, frmMain->leRatio, frmMain->leAvst2}) {
    QVERIFY2(!field->isEnabled(), qPrintable(field->objectName()));
    QCOMPARE(field->focusPolicy(), Qt::NoFocus);
    ClickThroughWindow(field);
    QTest::mouseDClick(field, Qt::LeftButton);
    QCOMPARE(FocusName(), QString("leFreq"));
    QVERIFY2(!field->hasSelectedText(), qPrintable(field->objectName()));
  }
}

void TestFrmMain::onlyWireDiameterHasHint() {
  const QString hint = "Wire diameter of the parasitic element";
  QCOMPARE(frmMain->leDia->toolTip(), hint);
  QVERIFY(frmMain->leDipoleFrq->toolTip().isEmpty());
  for (const QWidget* w : frmMain->findChildren<QWidget*>()) {
    if (w != frmMain->leDia) QVERIFY2(w->toolTip().isEmpty(), qPrintable(w->objectName()));
  }
  QVERIFY(frmMain->toolTip().isEmpty());
}

// --- Names ----------------------------------------------------------------------

// What the window shows and what a screen reader hears: the caption (a
// label's text, a button's caption, a panel's title), the accessible name
// (the caption unless two controls would sound alike), the description (the
// unit; for the wire diameter also the hint) and the role.
void TestFrmMain::controlNames_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<QString>("panel");  // empty: directly on the window
  QTest::addColumn<QString>("accessibleName");
  QTest::addColumn<QString>("description");
  QTest::addColumn<int>("role");

  const QString top = "GroupBox3";
  const QString middle = "GroupBox1";
  const QString bottom = "GroupBox2";
  const auto row = [](const char* name, const char* caption, const QString& panel,
                      QAccessible::Role role, const char* unit = "",
                      const char* accessible = nullptr) {
    QTest::newRow(name) << QString(name) << QString(caption) << panel
                        << QString(accessible != nullptr ? accessible : caption) << QString(unit)
                        << int(role);
  };
  const auto label = [&row](const char* name, const char* text, const QString& panel) {
    row(name, text, panel, QAccessible::StaticText);
  };
  const QAccessible::Role field = QAccessible::EditableText;
  const QAccessible::Role combo = QAccessible::ComboBox;
  const QAccessible::Role button = QAccessible::Button;
  const QAccessible::Role group = QAccessible::Grouping;
  row("GroupBox3", "Driven dipole and wire tools", {}, group);
  row("leDipoleFrq", "Dipole at", top, field, "MHz");
  label("Label9", "MHz", top);
  label("Label11", "Velocity", top);
  row("ComboBox1", "Velocity", top, combo, "%");
  label("Label12", "%", top);
  row("leDipoleLen", "Dipole length", top, field, "meters");
  label("Label8", "meters", top);
  row("leDia", "Wire diameter", top, field, "mm. Wire diameter of the parasitic element");
  label("Label3", "mm", top);
  label("Label7", "AWG", top);
  row("cbAWG", "AWG", top, combo, "Wire diameter 1.4 mm");
  row("GroupBox1", "Distance between active antenna and parasitic element (Multiband antenna)", {},
      group);
  row("leFreq", "Frequency", middle, field, "MHz");
  label("Label2", "MHz", middle);
  row("leAvst", "Distance", middle, field, "mm", "Distance, multiband");
  label("Label13", "mm", middle);
  row("Button1", "Calculate!", middle, button, "", "Calculate multiband spacing");
  row("GroupBox2",
      "Distance between active antenna and parasitic element (extend antenna bandwidth)", {},
      group);
  row("leImp", "Impedance", bottom, field, "Ohm");
  label("Label6", "Ohm", bottom);
  label("Label1", "F2/F1 should be < 1.3", bottom);
  row("leFreq1", "Frequency active element (F1)", bottom, field, "MHz");
  label("Label4", "MHz", bottom);
  row("leRatio", "F2/F1", bottom, field);
  row("leFreq2", "Frequency extra resonator (F2)", bottom, field, "MHz");
  label("Label5", "MHz", bottom);
  row("leAvst2", "Distance", bottom, field, "mm", "Distance, bandwidth");
  label("Label14", "mm", bottom);
  row("Button2", "Calculate!", bottom, button, "", "Calculate bandwidth spacing");
  row("Button4", "Info", {}, button);
  row("Button3", "Exit", {}, button);
}

void TestFrmMain::controlNames() {
  QFETCH(QString, name);
  QFETCH(QString, caption);
  QFETCH(QString, panel);
  QFETCH(QString, accessibleName);
  QFETCH(QString, description);
  QFETCH(int, role);

  const QList<QWidget*> named = frmMain->findChildren<QWidget*>(name);
  QCOMPARE(named.size(), 1);
  QWidget* control = named.first();

  // In its panel, or on the window itself outside every panel.
  const QGroupBox* box = nullptr;
  for (QWidget* p = control->parentWidget(); p != nullptr; p = p->parentWidget()) {
    if (auto* b = qobject_cast<QGroupBox*>(p)) {
      box = b;
      break;
    }
  }
  QCOMPARE(box != nullptr ? box->objectName() : QString(), panel);

  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
  QVERIFY(accessible != nullptr);
  QCOMPARE(int(accessible->role()), role);
  if (auto* label = qobject_cast<QLabel*>(control)) {
    QCOMPARE(label->text(), caption);
    return;
  }
  QCOMPARE(accessible->text(QAccessible::Name), accessibleName);
  QCOMPARE(accessible->text(QAccessible::Description), description);
  if (qobject_cast<QLineEdit*>(control) != nullptr ||
      qobject_cast<QComboBox*>(control) != nullptr) {
    // The caption label is the buddy, which screen readers see as the
    // labelled-by relation, and names the field as the field is named.
    const QLabel* label = CaptionOf(control);
    QVERIFY(label != nullptr);
    QCOMPARE(label->text(), caption);
    QStringList labels;
    for (const auto& relation : accessible->relations(QAccessible::Label)) {
      labels << relation.first->text(QAccessible::Name);
    }
    QCOMPARE(labels, QStringList{accessibleName});
  } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
    QCOMPARE(button->text(), caption);
  } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
    QCOMPARE(group->title(), caption);
  }
}

// The main window is a window to a screen reader; a combo box gives its
// text as its value and as its text; a result field reads as read-only
// text, an entry field as editable, and both answer text queries at the end
// of their text; a panel's title is text in its place; an empty field says
// so.
void TestFrmMain::accessibleValuesAndStates() {
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(frmMain);
  QCOMPARE(window->role(), QAccessible::Window);
  QCOMPARE(window->text(QAccessible::Name), QString("Korvane"));

  QAccessibleInterface* velocity = QAccessible::queryAccessibleInterface(frmMain->ComboBox1);
  QCOMPARE(velocity->text(QAccessible::Value), QString("97"));
  frmMain->ComboBox1->setEditText("66");
  QCOMPARE(velocity->text(QAccessible::Name), QString("Velocity"));
  QCOMPARE(velocity->text(QAccessible::Value), QString("66"));
  // Its text too, which a review of the screen reads in place of its name.
  QAccessibleTextInterface* velocity_text = velocity->textInterface();
  QVERIFY(velocity_text != nullptr);
  QCOMPARE(velocity_text->text(0, velocity_text->characterCount()), QString("66"));
  // Its text field, where a screen reader follows the caret, is the box by
  // name and unit; the gauge box is described by the diameter it gives.
  QAccessibleInterface* velocity_edit =
      QAccessible::queryAccessibleInterface(frmMain->ComboBox1->lineEdit());
  QCOMPARE(velocity_edit->text(QAccessible::Name), QString("Velocity"));
  QCOMPARE(velocity_edit->text(QAccessible::Description), QString("%"));
  frmMain->cbAWG->setCurrentIndex(17);  // "14"
  QAccessibleInterface* gauge_edit =
      QAccessible::queryAccessibleInterface(frmMain->cbAWG->lineEdit());
  QCOMPARE(gauge_edit->text(QAccessible::Name), QString("AWG"));
  QCOMPARE(gauge_edit->text(QAccessible::Description), QString("Wire diameter 1.630 mm"));

  for (korvane::TLabeledEdit* field : frmMain->findChildren<korvane::TLabeledEdit*>()) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(field);
    const bool result = field->Kind() == korvane::FieldKind::kResult;
    QCOMPARE(accessible->state().readOnly, result);
    QCOMPARE(accessible->state().editable, !result);
    QCOMPARE(accessible->text(QAccessible::Value), field->text());
    QAccessibleTextInterface* text = accessible->textInterface();
    QVERIFY(text != nullptr);
    const int count = int(field->text().size());
    QCOMPARE(text->characterCount(), count);
    int start = -1;
    int end = -1;
    // One run of (no) attributes over the whole text.
    (void)text->attributes(count - 1, &start, &end);
    QCOMPARE(start, 0);
    QCOMPARE(end, count);
    // The word at the very end answers (Qt's own search never returns).
    const QString word = text->textAtOffset(count, QAccessible::WordBoundary, &start, &end);
    QVERIFY2(!word.isEmpty(), qPrintable(field->objectName()));
  }

  // A panel's title is text where it is drawn: above the panel's controls,
  // its characters left to right.
  QVERIFY(korvane::testing::ShowMainWindow());
  for (QGroupBox* panel : {frmMain->GroupBox3, frmMain->GroupBox1, frmMain->GroupBox2}) {
    QAccessibleTextInterface* title = QAccessible::queryAccessibleInterface(panel)->textInterface();
    QVERIFY2(title != nullptr, qPrintable(panel->objectName()));
    QCOMPARE(title->text(0, title->characterCount()), panel->title());
    const QWidget* client = panel->findChild<QWidget*>(panel->objectName() + "Client");
    const QRect first = title->characterRect(0);
    const QRect second = title->characterRect(1);
    QVERIFY2(first.isValid() && first.bottom() <= client->mapToGlobal(QPoint(0, 0)).y(),
             qPrintable(panel->objectName()));
    QVERIFY(second.left() >= first.right());
    QCOMPARE(second.top(), first.top());
    QVERIFY(title->characterRect(title->characterCount()).isEmpty());
    // Its client area is a nameless filler (named like the panel, it made
    // the panel a mere wrapper whose caption a screen reader never says).
    QAccessibleInterface* area =
        QAccessible::queryAccessibleInterface(const_cast<QWidget*>(client));
    QCOMPARE(area->role(), QAccessible::Client);
    QCOMPARE(area->text(QAccessible::Name), QString());
  }

  // An empty field says so, before its unit; a filled one gives the unit.
  QAccessibleInterface* frequency = QAccessible::queryAccessibleInterface(frmMain->leFreq);
  QCOMPARE(frequency->text(QAccessible::Description), QString("MHz"));
  frmMain->leFreq->setText("");
  QCOMPARE(frequency->text(QAccessible::Description), QString("empty. MHz"));
}

// What one event asks to be said comes out as one message once control is
// back in the event loop, each part once, where it was last asked for (a
// result that changed and is then repeated keeps the repeat's order).
void TestFrmMain::announcementsSaidOnceInOrder_data() {
  QTest::addColumn<QStringList>("parts");
  QTest::addColumn<QString>("message");

  const auto row = [](const char* tag, const QStringList& parts, const QString& message) {
    QTest::newRow(tag) << parts << message;
  };
  row("one_part", QStringList{"Distance, multiband 76.1 mm"}, "Distance, multiband 76.1 mm");
  row("two_parts_joined", QStringList{"F2/F1 1.01086957", "Distance, bandwidth 1 mm"},
      "F2/F1 1.01086957; Distance, bandwidth 1 mm");
  row("repeat_said_once", QStringList{"a", "a"}, "a");
  row("changed_then_both_repeated",
      QStringList{"Distance, bandwidth 1 mm", "F2/F1 1.01086957", "Distance, bandwidth 1 mm"},
      "F2/F1 1.01086957; Distance, bandwidth 1 mm");
}

void TestFrmMain::announcementsSaidOnceInOrder() {
  QFETCH(QStringList, parts);
  QFETCH(QString, message);
  korvane::TAnnouncer& announcer = korvane::TAnnouncer::Of(*frmMain);
  for (const QString& part : parts) announcer.Say(part);
  QCOMPARE(announcer.Message(), QString());  // not before the event loop
  KORVANE_TRY_COMPARE(announcer.Message(), message);
}

// The announcer is an invisible notification in an invisible status bar,
// the window's last child (a screen reader speaks a status bar's
// notification without its role); both say where they are (a screen reader
// asks every object of a window), and no point of the window is theirs.
void TestFrmMain::announcerIsHiddenStatusBarNotification() {
  QVERIFY(korvane::testing::ShowMainWindow());
  korvane::TAnnouncer::Of(*frmMain).Say("Distance, multiband 76.1 mm");
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(frmMain);
  QAccessibleInterface* bar = window->child(window->childCount() - 1);
  QVERIFY(bar != nullptr);
  QCOMPARE(bar->role(), QAccessible::StatusBar);
  QCOMPARE(bar->parent()->object(), frmMain);
  QCOMPARE(window->indexOfChild(bar), window->childCount() - 1);
  QCOMPARE(bar->childCount(), 1);
  QAccessibleInterface* notification = bar->child(0);
  QCOMPARE(notification->role(), QAccessible::Notification);
  QCOMPARE(notification->parent()->object(), bar->object());
  QCOMPARE(bar->indexOfChild(notification), 0);
  // What it says is its one label's name (a screen reader brailles a
  // notification's labels and keeps them in its history), not its own.
  QCOMPARE(notification->childCount(), 1);
  QAccessibleInterface* label = notification->child(0);
  QCOMPARE(label->role(), QAccessible::StaticText);
  QCOMPARE(label->parent()->object(), notification->object());
  QCOMPARE(notification->indexOfChild(label), 0);
  QVERIFY(label->relations().isEmpty());
  KORVANE_TRY_COMPARE(label->text(QAccessible::Name), QString("Distance, multiband 76.1 mm"));
  QCOMPARE(notification->text(QAccessible::Name), QString());
  const QRect screen_rect(frmMain->mapToGlobal(QPoint(0, 0)), frmMain->size());
  for (QAccessibleInterface* hidden : {bar, notification, label}) {
    QVERIFY(hidden->state().invisible);
    QCOMPARE(hidden->rect(), screen_rect);
  }
  // The window's corner is background: no control there, and never the bar.
  QCOMPARE(window->childAt(screen_rect.left(), screen_rect.top()), nullptr);
  const QRect exit = QAccessible::queryAccessibleInterface(frmMain->Button3)->rect();
  QCOMPARE(window->childAt(exit.center().x(), exit.center().y())->object(), frmMain->Button3);
  // Asked for again, the same announcer.
  QCOMPARE(&korvane::TAnnouncer::Of(*frmMain), notification->object());
}

// A context menu is Qt's menu to a screen reader, its items children with
// their captions: the window's background, a panel's, and a field's own
// edit menu.
void TestFrmMain::contextMenusKeepTheirItems_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QStringList>("items");
  const QStringList copy = {"Copy results"};
  QTest::newRow("window_background") << "frmMain" << copy;
  QTest::newRow("panel_background") << "GroupBox1Client" << copy;
  QTest::newRow("entry_field") << "leFreq" << QStringList{"Undo", "Select All"};
}

void TestFrmMain::contextMenusKeepTheirItems() {
  QFETCH(QString, control);
  QFETCH(QStringList, items);
  QVERIFY(korvane::testing::ShowMainWindow());
  QWidget* target = control == "frmMain" ? frmMain : frmMain->findChild<QWidget*>(control);
  QVERIFY(target != nullptr);
  QStringList names;
  QString role;
  // The menu runs its own loop: read it there, then close it.
  QTimer poll;
  poll.setInterval(10);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* menu = QApplication::activePopupWidget();
    if (menu == nullptr) return;
    poll.stop();
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(menu);
    role = accessible->role() == QAccessible::PopupMenu ? "menu" : "other";
    for (int i = 0; i < accessible->childCount(); ++i) {
      names << accessible->child(i)->text(QAccessible::Name);
    }
    menu->close();
  });
  poll.start();
  QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(2, 2),
                          target->mapToGlobal(QPoint(2, 2)));
  QApplication::sendEvent(target, &event);
  KORVANE_TRY_VERIFY(!role.isEmpty());
  QCOMPARE(role, QString("menu"));
  for (const QString& item : items) {
    const bool found = std::any_of(names.begin(), names.end(), [&](const QString& name) {
      return QString(name).remove('&').startsWith(item);
    });
    QVERIFY2(found, qPrintable(item + " in " + names.join(", ")));
  }
}

// --- Readable results -------------------------------------------------------

namespace {

double Luminance(const QColor& c) {
  auto linear = [](float channel) {
    const auto v = static_cast<double>(channel);
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of the text that a field shows against its background, from
// its pixels: the background is the commonest colour inside the frame, the
// text the pixel that stands out most from it.
double ShownTextContrast(QWidget* field) {
  const QImage image = field->grab().toImage();
  const QRect inside = image.rect().adjusted(4, 4, -4, -4);
  QHash<QRgb, int> counts;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) ++counts[image.pixel(x, y)];
  }
  QRgb background = 0;
  int most = 0;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    if (it.value() > most) {
      most = it.value();
      background = it.key();
    }
  }
  double best = 1.0;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    best = std::max(best, Contrast(QColor(it.key()), QColor(background)));
  }
  return best;
}

QPalette Palette(const char* window, const char* base, const char* text, const char* greyed) {
  QPalette p{QColor(window)};
  for (const auto group : {QPalette::Active, QPalette::Inactive}) {
    p.setColor(group, QPalette::Base, QColor(base));
    p.setColor(group, QPalette::Text, QColor(text));
    p.setColor(group, QPalette::WindowText, QColor(text));
    p.setColor(group, QPalette::ButtonText, QColor(text));
  }
  p.setColor(QPalette::Disabled, QPalette::Base, QColor(window));
  p.setColor(QPalette::Disabled, QPalette::Text, QColor(greyed));
  p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(greyed));
  return p;
}

}  // namespace

void TestFrmMain::resultTextIsReadable_data() {
  QTest::addColumn<QPalette>("palette");
  QTest::newRow("light_default") << QApplication::style()->standardPalette();
  // Like the "darker" colour scheme of the Qt settings tool with Fusion.
  QTest::newRow("dark") << Palette("#353535", "#2a2a2a", "#d7d7d7", "#6f6f6f");
  QTest::newRow("high_contrast") << Palette("#000000", "#000000", "#ffffff", "#3c3c3c");
}

// Result fields stay greyed but their text reaches 4.5:1 against their
// background, also after the palette changes while the window is open.
void TestFrmMain::resultTextIsReadable() {
  QFETCH(QPalette, palette);
  QVERIFY(korvane::testing::ShowMainWindow());
  QApplication::setPalette(palette);
  for (korvane::TLabeledEdit* field :
       {frmMain->leDipoleLen, frmMain->leAvst, frmMain->leRatio, frmMain->leAvst2}) {
    KORVANE_TRY_VERIFY2(
        ShownTextContrast(field) >= 4.5,
        qPrintable(QString("%1: %2:1").arg(field->objectName()).arg(ShownTextContrast(field))));
    // Still greyed: not the text colour of an entry field.
    QVERIFY(field->palette().color(QPalette::Disabled, QPalette::Text) !=
            palette.color(QPalette::Active, QPalette::Text));
  }
  QApplication::setPalette(QApplication::style()->standardPalette());
}

// --- Ending and buttons -----------------------------------------------------

void TestFrmMain::programEndsWithZero_data() {
  QTest::addColumn<bool>("viaExit");
  QTest::newRow("exit_button") << true;
  QTest::newRow("close_box") << false;
}

void TestFrmMain::programEndsWithZero() {
  QFETCH(bool, viaExit);
  QVERIFY(korvane::testing::ShowMainWindow());
  korvane::testing::ModalAnswerer answerer;
  QTimer::singleShot(0, frmMain, [viaExit] {
    if (viaExit) {
      QTest::mouseClick(frmMain->Button3, Qt::LeftButton);
    } else {
      frmMain->windowHandle()->close();  // what the window system's close box does
    }
  });
  LoopWatchdog watchdog;
  QCOMPARE(QApplication::exec(), 0);
  QVERIFY2(answerer.Seen().isEmpty(), "the program asked something before ending");
}

void TestFrmMain::focusedButtonPressedByKey_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
  QTest::newRow("space") << int(Qt::Key_Space) << Qt::KeyboardModifiers();
  QTest::newRow("return") << int(Qt::Key_Return) << Qt::KeyboardModifiers();
  QTest::newRow("keypad_enter") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier);
}

void TestFrmMain::focusedButtonPressedByKey() {
  QFETCH(int, key);
  QFETCH(Qt::KeyboardModifiers, modifiers);
  QVERIFY(korvane::testing::ShowMainWindow());
  KORVANE_TRY_COMPARE(FocusName(), QString("leFreq"));
  korvane::testing::ModalAnswerer answerer;  // closes the info window that Info opens
  // Info comes last: the window it opens takes the focus away.
  for (korvane::TButton* button :
       {frmMain->Button1, frmMain->Button2, frmMain->Button3, frmMain->Button4}) {
    button->setFocus(Qt::TabFocusReason);
    QCOMPARE(FocusName(), button->objectName());
    QSignalSpy clicked(button, &QAbstractButton::clicked);
    QTest::keyClick(button, static_cast<Qt::Key>(key), modifiers);
    QCOMPARE(clicked.count(), 1);
  }
  QCOMPARE(answerer.Seen().size(), 1);
  QCOMPARE(answerer.Seen().first().objectName, QString("frmInfo"));
}

// --- Velocity --------------------------------------------------------------------

namespace {

using Steps = std::function<void(QComboBox*)>;

bool LengthMarkedPending() {
  return frmMain->leDipoleLen->font().strikeOut() &&
         frmMain->leDipoleLen->accessibleDescription().contains("not worked out");
}

void KeyInto(QComboBox* box, Qt::Key key) {
  box->setFocus(Qt::TabFocusReason);
  QTest::keyClick(box, key);
}

}  // namespace

Q_DECLARE_METATYPE(Steps)

// A velocity chosen from the list works the length out at once, the way a
// change of the frequency does (3.7 MHz; 97 % gives 39.297 m).
void TestFrmMain::velocityChosenWorksTheLengthOut_data() {
  QTest::addColumn<Steps>("choose");
  QTest::addColumn<QString>("length");

  const auto row = [](const char* tag, const Steps& choose, const QString& length) {
    QTest::newRow(tag) << choose << length;
  };
  row("up_key_96", Steps([](QComboBox* box) { KeyInto(box, Qt::Key_Up); }), "38.892");
  row("up_up_95", Steps([](QComboBox* box) {
        KeyInto(box, Qt::Key_Up);
        QTest::keyClick(box, Qt::Key_Up);
      }),
      "38.487");
  row("down_key_98", Steps([](QComboBox* box) { KeyInto(box, Qt::Key_Down); }), "39.702");
  row("wheel_up_96", Steps([](QComboBox* box) {
        const QPointF at(box->width() / 2.0, box->height() / 2.0);
        QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &wheel);
      }),
      "38.892");
  row("list_opened_96", Steps([](QComboBox* box) {
        box->showPopup();
        KORVANE_TRY_VERIFY(box->view()->isVisible());
        QTest::keyClick(box->view(), Qt::Key_Up);
        QTest::keyClick(box->view(), Qt::Key_Return);
        KORVANE_TRY_VERIFY(!box->view()->isVisible());
      }),
      "38.892");
}

void TestFrmMain::velocityChosenWorksTheLengthOut() {
  QFETCH(Steps, choose);
  QFETCH(QString, length);
  QVERIFY(korvane::testing::ShowMainWindow());
  korvane::testing::ModalAnswerer answerer;
  QCOMPARE(frmMain->leDipoleLen->text(), QString("39.297"));
  choose(frmMain->ComboBox1);
  QCOMPARE(frmMain->leDipoleLen->text(), length);
  QCoreApplication::processEvents();
  QVERIFY(!LengthMarkedPending());
  QVERIFY(answerer.Seen().isEmpty());
}

// A typed velocity is applied when the typing is finished; until then the
// length stays, marked as not worked out for it, and no half-typed text
// raises an error.
void TestFrmMain::velocityTypedAppliedWhenFinished_data() {
  QTest::addColumn<Steps>("finish");
  QTest::newRow("enter") << Steps([](QComboBox* box) { QTest::keyClick(box, Qt::Key_Return); });
  QTest::newRow("keypad_enter") << Steps(
      [](QComboBox* box) { QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier); });
  QTest::newRow("focus_leaves") << Steps(
      [](QComboBox*) { frmMain->leDipoleFrq->setFocus(Qt::TabFocusReason); });
}

void TestFrmMain::velocityTypedAppliedWhenFinished() {
  QFETCH(Steps, finish);
  QVERIFY(korvane::testing::ShowMainWindow());
  korvane::testing::ModalAnswerer answerer;
  QComboBox* box = frmMain->ComboBox1;
  box->setFocus(Qt::TabFocusReason);
  box->lineEdit()->selectAll();
  QTest::keyClicks(box, "6");  // "6" would be 16.203 m; nothing is worked out
  KORVANE_TRY_VERIFY(LengthMarkedPending());
  QTest::keyClicks(box, "6");
  QCOMPARE(box->currentText(), QString("66"));
  QCOMPARE(frmMain->leDipoleLen->text(), QString("39.297"));
  finish(box);
  QCOMPARE(frmMain->leDipoleLen->text(), QString("26.738"));
  QVERIFY(!LengthMarkedPending());
  QCOMPARE(frmMain->leDipoleLen->accessibleDescription(), QString("meters"));
  QVERIFY(answerer.Seen().isEmpty());
  // Finished again with nothing typed since: nothing more happens.
  frmMain->leDipoleLen->setText("old");
  box->setFocus(Qt::TabFocusReason);
  QTest::keyClick(box, Qt::Key_Return);
  QCOMPARE(frmMain->leDipoleLen->text(), QString("old"));
}

// The velocity's errors, now raised when it is applied: an invalid typed
// velocity at the finish (the length keeps its text and its mark), and a
// choice from the list with the same checks as a frequency change.
void TestFrmMain::velocityErrorsWhenApplied() {
  QVERIFY(korvane::testing::ShowMainWindow());
  korvane::testing::ModalAnswerer answerer;
  QComboBox* box = frmMain->ComboBox1;
  box->setFocus(Qt::TabFocusReason);
  box->lineEdit()->selectAll();
  QTest::keyClicks(box, "9x");
  QVERIFY(answerer.Seen().isEmpty());
  QTest::keyClick(box, Qt::Key_Return);
  KORVANE_TRY_COMPARE(answerer.Seen().size(), 1);
  QCOMPARE(answerer.Seen().first().text.split("\r\n").value(0),
           QString("\"9x\" is an invalid float."));
  QCOMPARE(frmMain->leDipoleLen->text(), QString("39.297"));
  QVERIFY(LengthMarkedPending());
  // The window losing the focus applies nothing: no dialog while the user
  // turns to another program.
  QTest::keyClicks(box, "9");
  QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(box, &away);
  QCoreApplication::processEvents();
  QCOMPARE(answerer.Seen().size(), 1);
  QVERIFY(LengthMarkedPending());
  QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(box, &back);

  // From the list, with a frequency that the separator check refuses: its
  // notice, as for a change of the frequency, and no length.
  box->setFocus(Qt::TabFocusReason);
  box->lineEdit()->selectAll();
  QTest::keyClicks(box, "97");
  QTest::keyClick(box, Qt::Key_Return);
  QCOMPARE(frmMain->leDipoleLen->text(), QString("39.297"));
  QVERIFY(!LengthMarkedPending());
  frmMain->leDipoleFrq->setText("3,7");
  KORVANE_TRY_COMPARE(answerer.Seen().size(), 2);
  KeyInto(box, Qt::Key_Up);
  KORVANE_TRY_COMPARE(answerer.Seen().size(), 3);
  QCOMPARE(answerer.Seen().last().text, QString("The decimal separator is wrong! Please correct!"));
  QCOMPARE(frmMain->leDipoleLen->text(), QString("39.297"));
}

// --- Gauge box ------------------------------------------------------------------

void TestFrmMain::gaugeBoxAtStart() {
  QStringList gauges = {"0000", "000", "00", "0"};
  for (int g = 1; g <= 28; ++g) gauges << QString::number(g);
  QStringList items;
  for (int i = 0; i < frmMain->cbAWG->count(); ++i) items << frmMain->cbAWG->itemText(i);
  QCOMPARE(items, gauges);
  QCOMPARE(frmMain->cbAWG->maxVisibleItems(), 8);
  // The table is applied only at the first change of the box.
  QCOMPARE(frmMain->cbAWG->currentText(), QString("16"));
  QCOMPARE(frmMain->cbAWG->ItemIndex(), 19);
  QCOMPARE(frmMain->leDia->text(), QString("1.4"));
}

void TestFrmMain::gaugeChosenFromList_data() {
  QTest::addColumn<int>("index");
  QTest::addColumn<QString>("item");
  QTest::addColumn<QChar>("decimal");
  QTest::addColumn<QString>("diameter");
  const QChar point = '.';
  QTest::newRow("0000_first") << 0 << "0000" << point << "11.700";
  QTest::newRow("00_table_not_formula") << 2 << "00" << point << "9.260";
  QTest::newRow("6_table_not_formula") << 9 << "6" << point << "4.110";
  QTest::newRow("11_trailing_zeros") << 14 << "11" << point << "2.300";
  QTest::newRow("12_trailing_zero") << 15 << "12" << point << "2.050";
  QTest::newRow("16_start_item") << 19 << "16" << point << "1.290";
  QTest::newRow("28_last") << 31 << "28" << point << "0.321";
  QTest::newRow("16_comma_separator") << 19 << "16" << QChar(',') << "1,290";
}

void TestFrmMain::gaugeChosenFromList() {
  QFETCH(int, index);
  QFETCH(QString, item);
  QFETCH(QChar, decimal);
  QFETCH(QString, diameter);
  korvane::testing::PinFormat(decimal.unicode(), decimal == '.' ? u',' : u'.');
  korvane::TComboBox* box = frmMain->cbAWG;
  QCOMPARE(box->itemText(index), item);
  // Start from another item and a text the table never writes, so that the
  // choice is a change and its diameter is fresh.
  box->setCurrentIndex(index == 0 ? 1 : 0);
  frmMain->leDia->setText("sentinel");
  box->setCurrentIndex(index);
  QCOMPARE(box->ItemIndex(), index);
  QCOMPARE(frmMain->leDia->text(), diameter);
}

void TestFrmMain::gaugeTyped_data() {
  QTest::addColumn<QString>("typed");
  QTest::addColumn<int>("itemIndex");
  QTest::addColumn<QString>("diameter");
  QTest::newRow("12_selects_item_12") << "12" << 15 << "2.050";
  QTest::newRow("00_stays_00_not_0000") << "00" << 2 << "9.260";
  // "9" is a gauge, "99" is none: the diameter of "9" stays.
  QTest::newRow("99_no_gauge_keeps_previous") << "99" << -1 << "2.910";
  QTest::newRow("abc_no_gauge_keeps_start_value") << "abc" << -1 << "1.4";
}

void TestFrmMain::gaugeTyped() {
  QFETCH(QString, typed);
  QFETCH(int, itemIndex);
  QFETCH(QString, diameter);
  QVERIFY(korvane::testing::ShowMainWindow());
  korvane::TComboBox* box = frmMain->cbAWG;
  box->setFocus(Qt::TabFocusReason);
  box->lineEdit()->selectAll();
  QTest::keyClick(box, Qt::Key_Backspace);
  QCOMPARE(box->currentText(), QString());
  QCOMPARE(box->ItemIndex(), -1);
  QCOMPARE(frmMain->leDia->text(), QString("1.4"));

  QTest::keyClicks(box, typed);
  QCOMPARE(box->currentText(), typed);
  QCOMPARE(box->ItemIndex(), itemIndex);
  QCOMPARE(frmMain->leDia->text(), diameter);
}

void TestFrmMain::arrowDownStepsOnFromTypedGauge() {
  QVERIFY(korvane::testing::ShowMainWindow());
  korvane::TComboBox* box = frmMain->cbAWG;
  box->setFocus(Qt::TabFocusReason);
  box->lineEdit()->selectAll();
  QTest::keyClick(box, Qt::Key_Backspace);
  QTest::keyClicks(box, "12");
  QCOMPARE(frmMain->leDia->text(), QString("2.050"));
  QTest::keyClick(box, Qt::Key_Down);
  QCOMPARE(box->currentText(), QString("13"));
  QCOMPARE(box->ItemIndex(), 16);
  QCOMPARE(frmMain->leDia->text(), QString("1.830"));
}

// At start the box shows "16" while the field holds 1.4: picking "16" from
// the list is a choice although the text stays the same.
void TestFrmMain::choosingTheShownGaugeAppliesIt() {
  QVERIFY(korvane::testing::ShowMainWindow());
  korvane::TComboBox* box = frmMain->cbAWG;
  QCOMPARE(box->currentText(), QString("16"));
  box->showPopup();
  KORVANE_TRY_VERIFY(box->view()->isVisible());
  QTest::keyClick(box->view(), Qt::Key_Return);
  KORVANE_TRY_VERIFY(!box->view()->isVisible());
  QCOMPARE(frmMain->leDia->text(), QString("1.290"));

  // A different item from the list runs the handler once, not twice.
  frmMain->leDia->setText("old");
  box->showPopup();
  KORVANE_TRY_VERIFY(box->view()->isVisible());
  QTest::keyClick(box->view(), Qt::Key_Down);
  QTest::keyClick(box->view(), Qt::Key_Return);
  KORVANE_TRY_VERIFY(!box->view()->isVisible());
  QCOMPARE(box->currentText(), QString("17"));
  QCOMPARE(frmMain->leDia->text(), QString("1.150"));
}

// --- Copied results ---------------------------------------------------------------

namespace {

using Prepare = std::function<void()>;

const QString kTop = "Driven dipole and wire tools: ";
const QString kMiddle =
    "Distance between active antenna and parasitic element (Multiband antenna): ";
const QString kBottom =
    "Distance between active antenna and parasitic element (extend antenna bandwidth): ";
const QString kStartDipole =
    "Dipole at 3.7 MHz; Velocity 97 %; Dipole length 39.297 meters (128 ft 11.1 in), each leg "
    "19.649 meters";
const QString kStartWire = "Wire diameter 1.4 mm; AWG 16 (not applied to the wire diameter)";

QStringList FieldTexts() {
  QStringList texts;
  for (const QLineEdit* field : frmMain->findChildren<QLineEdit*>()) texts << field->text();
  return texts;
}

}  // namespace

Q_DECLARE_METATYPE(Prepare)

void TestFrmMain::copiedResultsGoWithTheirInputs_data() {
  QTest::addColumn<QChar>("decimal");
  QTest::addColumn<Prepare>("prepare");
  QTest::addColumn<int>("line");  // 0 top, 1 middle, 2 bottom
  QTest::addColumn<QString>("expected");

  const auto row = [](const char* tag, QChar decimal, const Prepare& prepare, int line,
                      const QString& expected) {
    QTest::newRow(tag) << decimal << prepare << line << expected;
  };

  // A velocity typed and not applied yet: the length is the one before.
  row("velocity_typed_not_applied_yet", QChar('.'),
      Prepare([] { frmMain->ComboBox1->setEditText("90"); }), 0,
      kTop +
          "Dipole length 39.297 meters (128 ft 11.1 in), each leg 19.649 meters, worked out "
          "from Dipole at 3.7 MHz, Velocity 97 % (the window now shows Velocity 90 %); " +
          kStartWire);
  row("velocity_typed_and_typed_back", QChar('.'), Prepare([] {
        frmMain->ComboBox1->setEditText("90");
        frmMain->ComboBox1->setEditText("97");
      }),
      0, kTop + kStartDipole + "; " + kStartWire);
  // Chosen from the list, the length is worked out for it at once.
  row("velocity_chosen_from_the_list", QChar('.'),
      Prepare([] { QTest::keyClick(frmMain->ComboBox1, Qt::Key_Up); }), 0,
      kTop +
          "Dipole at 3.7 MHz; Velocity 96 %; Dipole length 38.892 meters (127 ft 7.2 in), "
          "each leg 19.446 meters; " +
          kStartWire);
  // The distance for 71 MHz, and 7.1 typed again without Calculate!.
  row("frequency_typed_without_calculate", QChar('.'), Prepare([] {
        frmMain->leFreq->setText("71");
        frmMain->Button1->click();
        frmMain->leFreq->setText("7.1");
      }),
      1,
      kMiddle +
          "Distance 26.4 mm, worked out from Frequency 71 MHz, Wire diameter 1.4 mm (the "
          "window now shows Frequency 7.1 MHz)");
  row("blanks_around_a_pasted_value_are_left_out", QChar(','), Prepare([] {
        frmMain->leFreq->setText("\t7,1  ");
        frmMain->Button1->click();
      }),
      1, kMiddle + "Frequency 7,1 MHz; Wire diameter 1,4 mm; Distance 76,1 mm");
  row("blanks_added_after_the_result_change_nothing", QChar('.'),
      Prepare([] { frmMain->leFreq->setText("7.1 "); }), 1,
      kMiddle + "Frequency 7.1 MHz; Wire diameter 1.4 mm; Distance 76.1 mm");
  // The impedance is read after the ratio is written; the spacing keeps
  // the distance of the start values.
  row("ratio_new_distance_old_after_an_error", QChar('.'), Prepare([] {
        frmMain->leImp->setText("x");
        frmMain->leFreq2->setText("3.68");
        frmMain->Button2->click();
      }),
      2,
      kBottom +
          "Frequency active element (F1) 3.68 MHz; Frequency extra resonator (F2) 3.68 MHz; "
          "F2/F1 1.00000000; Distance 178.8 mm, worked out from Impedance 50 Ohm, Frequency "
          "active element (F1) 3.68 MHz, Frequency extra resonator (F2) 3.72 MHz, Wire "
          "diameter 1.4 mm (the window now shows Impedance x Ohm, Frequency extra resonator "
          "(F2) 3.68 MHz)");
  row("diameter_from_the_gauge", QChar('.'), Prepare([] { frmMain->cbAWG->setEditText("12"); }), 0,
      kTop + kStartDipole + "; Wire diameter 2.050 mm; AWG 12");
  row("gauge_text_no_longer_a_gauge", QChar('.'), Prepare([] {
        frmMain->cbAWG->setEditText("12");
        frmMain->cbAWG->setEditText("12x");
      }),
      0,
      kTop + kStartDipole +
          "; Wire diameter 2.050 mm, worked out from AWG 12 (the window now shows AWG 12x)");
  row("diameter_typed_over_the_gauge", QChar('.'), Prepare([] {
        frmMain->cbAWG->setEditText("12");
        frmMain->leDia->setText("2.1");
      }),
      0,
      kTop + kStartDipole +
          "; Wire diameter 2.1 mm; AWG 12 (not applied to the wire "
          "diameter)");
  // 155.98 inches: 12 ft 11.98 in, which one decimal would write as
  // "12 ft 12.0 in"; the next foot instead. And just short of the roll-over.
  row("inches_that_round_to_a_foot", QChar('.'),
      Prepare([] { frmMain->leDipoleFrq->setText("36.7"); }), 0,
      kTop +
          "Dipole at 36.7 MHz; Velocity 97 %; Dipole length 3.962 meters (13 ft 0.0 in), each "
          "leg 1.981 meters; " +
          kStartWire);
  row("inches_just_short_of_the_roll_over", QChar('.'),
      Prepare([] { frmMain->leDipoleFrq->setText("36.71"); }), 0,
      kTop +
          "Dipole at 36.71 MHz; Velocity 97 %; Dipole length 3.961 meters (12 ft 11.9 in), "
          "each leg 1.981 meters; " +
          kStartWire);
  // 41.543 m is 1635.5512 in, 0.0004 in above the half tenth past 136 ft:
  // inches of exactly 0.0254 m, where 39.37 in a metre gives 3.5.
  row("inches_of_exactly_25_4_mm", QChar('.'),
      Prepare([] { frmMain->leDipoleFrq->setText("3.5"); }), 0,
      kTop +
          "Dipole at 3.5 MHz; Velocity 97 %; Dipole length 41.543 meters (136 ft 3.6 in), "
          "each leg 20.772 meters; " +
          kStartWire);
}

void TestFrmMain::copiedResultsGoWithTheirInputs() {
  QFETCH(QChar, decimal);
  QFETCH(Prepare, prepare);
  QFETCH(int, line);
  QFETCH(QString, expected);

  korvane::testing::ModalAnswerer answerer;  // the error of a bad impedance
  if (decimal != '.') {
    korvane::testing::PinFormat(decimal.unicode(), u'.');
    korvane::testing::CreateWindows();
  }
  prepare();
  QGuiApplication::clipboard()->clear();
  const QStringList before = FieldTexts();
  frmMain->actCopyResults->trigger();
  const QStringList lines = QGuiApplication::clipboard()->text().split('\n');
  QCOMPARE(lines.size(), 4);  // three lines, each ended
  QCOMPARE(lines[line], expected);
  // Copying writes no field and works nothing out.
  QCOMPARE(FieldTexts(), before);
}

namespace {

// The controls of the main window that a balloon hides, but its own.
QStringList HiddenBy(const korvane::TBalloon& balloon, const QWidget* own) {
  QStringList hidden;
  const QRect place = balloon.geometry();
  for (const QWidget* w : frmMain->findChildren<QWidget*>()) {
    const bool control = qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
                         qobject_cast<const QAbstractButton*>(w) ||
                         (qobject_cast<const QLabel*>(w) && !w->isWindow());
    if (!control || !w->isVisible() || w == own || (own && own->isAncestorOf(w))) continue;
    if (QRect(w->mapToGlobal(QPoint(0, 0)), w->size()).intersects(place)) {
      hidden << w->objectName();
    }
  }
  return hidden;
}

// How far a balloon's nearest edge lies from a control's, in pixels.
int Distance(const QRect& a, const QRect& b) {
  const int dx = std::max({0, b.left() - a.right(), a.left() - b.right()});
  const int dy = std::max({0, b.top() - a.bottom(), a.top() - b.bottom()});
  return std::max(dx, dy);
}

}  // namespace

void TestFrmMain::copyIsConfirmed() {
  QVERIFY(korvane::testing::ShowMainWindow());
  frmMain->leFreq->setFocus();
  frmMain->actCopyResults->trigger();
  const QString said = "Results copied to the clipboard.";
  const korvane::TBalloon* balloon = korvane::TBalloon::Of(*frmMain);
  QVERIFY(balloon != nullptr);
  QVERIFY(balloon->isVisible());
  QCOMPARE(balloon->text(), said);
  // At the focused field, hiding no other control, and it keeps the focus.
  QCOMPARE(HiddenBy(*balloon, frmMain->leFreq), QStringList());
  QVERIFY(Distance(balloon->geometry(), QRect(frmMain->leFreq->mapToGlobal(QPoint(0, 0)),
                                              frmMain->leFreq->size())) < 40);
  QCOMPARE(FocusName(), QString("leFreq"));
  QCOMPARE(frmMain->findChild<QStatusBar*>("StatusLine")->currentMessage(), said);
  KORVANE_TRY_COMPARE(korvane::TAnnouncer::Of(*frmMain).Message(), said);
  // With no control focused, mid-window: its centre on the window's.
  frmMain->leFreq->clearFocus();
  QCOMPARE(frmMain->focusWidget(), nullptr);
  frmMain->actCopyResults->trigger();
  QVERIFY(balloon->isVisible());
  QCOMPARE(balloon->geometry().center(), frmMain->mapToGlobal(frmMain->rect().center()));
}

// The balloon of every numeric field, with the separator of the moment.
void TestFrmMain::refusedKeyHintNamesTheSeparator_data() {
  QTest::addColumn<QChar>("decimal");
  QTest::addColumn<QString>("hint");
  QTest::newRow("point") << QChar('.') << R"(Only digits and "." can be typed here.)";
  QTest::newRow("comma") << QChar(',') << R"(Only digits, "." and "," can be typed here.)";
  QTest::newRow("apostrophe") << QChar('\'') << R"(Only digits, "." and "'" can be typed here.)";
}

void TestFrmMain::refusedKeyHintNamesTheSeparator() {
  QFETCH(QChar, decimal);
  QFETCH(QString, hint);
  QVERIFY(korvane::testing::ShowMainWindow());
  // Pinned after the window exists: the hint is read at the refusal.
  korvane::testing::PinFormat(decimal.unicode(), u' ');
  for (korvane::TLabeledEdit* field : {frmMain->leFreq, frmMain->leImp, frmMain->leFreq1,
                                       frmMain->leFreq2, frmMain->leDia, frmMain->leDipoleFrq}) {
    const QString before = field->text();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Minus, Qt::NoModifier);
    QCOMPARE(field->text(), before);
    const korvane::TBalloon* balloon = korvane::TBalloon::Of(*frmMain);
    QVERIFY(balloon != nullptr && balloon->isVisible());
    QCOMPARE(balloon->text(), hint);
    // Near the field, hiding no other control.
    QCOMPARE(HiddenBy(*balloon, field), QStringList());
    const QRect own(field->mapToGlobal(QPoint(0, 0)), field->size());
    QVERIFY2(Distance(balloon->geometry(), own) < 40,
             qPrintable(QStringLiteral("%1 at %2,%3, its balloon at %4,%5")
                            .arg(field->objectName())
                            .arg(own.x())
                            .arg(own.y())
                            .arg(balloon->x())
                            .arg(balloon->y())));
  }
}

// A refused key's note stays, following its field when the window moves,
// until the user goes on; the status line keeps it after.
void TestFrmMain::noteStaysUntilTheUserGoesOn_data() {
  QTest::addColumn<std::function<void()>>("goOn");

  const auto row = [](const char* tag, const std::function<void()>& goOn) {
    QTest::newRow(tag) << goOn;
  };
  row("next_key", std::function<void()>([] { QTest::keyClick(frmMain->leFreq, '1'); }));
  row("click_elsewhere",
      std::function<void()>([] { QTest::mouseClick(frmMain->leImp, Qt::LeftButton); }));
  row("click_on_the_window", std::function<void()>([] {
        QTest::mouseClick(frmMain, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
      }));
  row("focus_moved_by_tab",
      std::function<void()>([] { frmMain->Button1->setFocus(Qt::TabFocusReason); }));
  row("window_minimised", std::function<void()>([] { frmMain->showMinimized(); }));
  row("window_hidden", std::function<void()>([] { frmMain->hide(); }));
  row("field_hidden", std::function<void()>([] { frmMain->leFreq->hide(); }));
}

void TestFrmMain::noteStaysUntilTheUserGoesOn() {
  QFETCH(std::function<void()>, goOn);
  QVERIFY(korvane::testing::ShowMainWindow());
  QVERIFY(QTest::qWaitForWindowActive(frmMain));
  frmMain->leFreq->setFocus();
  QTest::keyClick(frmMain->leFreq, Qt::Key_A);
  const korvane::TBalloon* balloon = korvane::TBalloon::Of(*frmMain);
  QVERIFY(balloon != nullptr && balloon->isVisible());
  const QString hint = balloon->text();
  // The key has been handled: what comes now is the user's next step.
  QCoreApplication::processEvents();
  // A move of the window takes it along.
  const QPoint at = balloon->pos();
  const QPoint field = frmMain->leFreq->mapToGlobal(QPoint(0, 0));
  frmMain->move(frmMain->pos() + QPoint(37, 23));
  KORVANE_TRY_COMPARE(frmMain->leFreq->mapToGlobal(QPoint(0, 0)), field + QPoint(37, 23));
  KORVANE_TRY_COMPARE(balloon->pos(), at + QPoint(37, 23));
  QVERIFY(balloon->isVisible());
  goOn();
  KORVANE_TRY_VERIFY(!balloon->isVisible());
  QCOMPARE(korvane::TBalloon::LastOf(*frmMain), hint);
  QCOMPARE(frmMain->findChild<QStatusBar*>("StatusLine")->currentMessage(), hint);
  frmMain->hide();
}

// Ctrl+Shift and the key where the standard keyboard has C. Qt's shortcut
// map has passed a key with no Latin letter over before the window sees it.
void TestFrmMain::copyShortcutOnLayoutWithoutLatinLetters_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
  QTest::addColumn<quint32>("keyCode");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("copies");

  const auto row = [](const char* tag, int key, Qt::KeyboardModifiers modifiers, quint32 keyCode,
                      const QString& text, bool copies) {
    QTest::newRow(tag) << key << modifiers << keyCode << text << copies;
  };
  const Qt::KeyboardModifiers ctrl_shift = Qt::ControlModifier | Qt::ShiftModifier;
  row("russian_es_at_c", 0x421, ctrl_shift, 54U, QString::fromUtf8("С"), true);
  row("greek_psi_at_c", 0x3a8, ctrl_shift, 54U, QString::fromUtf8("Ψ"), true);
  row("russian_em_at_v", 0x41c, ctrl_shift, 55U, QString::fromUtf8("М"), false);
  row("russian_es_ctrl_only", 0x421, Qt::KeyboardModifiers(Qt::ControlModifier), 54U,
      QString::fromUtf8("с"), false);
  row("russian_es_with_alt", 0x421, (ctrl_shift | Qt::AltModifier), 54U, QString::fromUtf8("С"),
      false);
  // A Latin layout with another letter there (Dvorak's J) keeps its letter.
  row("latin_j_at_c", int(Qt::Key_J), ctrl_shift, 54U, QString("J"), false);
}

void TestFrmMain::copyShortcutOnLayoutWithoutLatinLetters() {
  QFETCH(int, key);
  QFETCH(Qt::KeyboardModifiers, modifiers);
  QFETCH(quint32, keyCode);
  QFETCH(QString, text);
  QFETCH(bool, copies);

  QVERIFY(korvane::testing::ShowMainWindow());
  frmMain->leFreq->setFocus();
  QGuiApplication::clipboard()->clear();
  QKeyEvent press(QEvent::KeyPress, key, modifiers, keyCode, 0, 0, text);
  QApplication::sendEvent(frmMain->windowHandle(), &press);
  QCOMPARE(QGuiApplication::clipboard()->text().startsWith(kTop), copies);
  QCOMPARE(frmMain->leFreq->text(), QString("7.1"));
}

QTEST_MAIN(TestFrmMain)
#include "test_frmMain.moc"
