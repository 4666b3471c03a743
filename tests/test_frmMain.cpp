// The main window as the user meets it: layout and scaling, focus and tab
// order, result fields, hints, names, the ways the program ends, and the
// gauge box that fills the wire diameter.
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <optional>

#include "numeric/checked.h"
#include "u_frmInfo.h"
#include "u_frmMain.h"
#include "ui/guard.h"
#include "ui/scaling.h"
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

class TestFrmMain : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void cleanup();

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
  void programEndsWithZero_data();
  void programEndsWithZero();
  void focusedButtonPressedByKey_data();
  void focusedButtonPressedByKey();
  void velocityChoiceRunsNothing();

  void gaugeBoxAtStart();
  void gaugeChosenFromList_data();
  void gaugeChosenFromList();
  void gaugeTyped_data();
  void gaugeTyped();
  void arrowDownStepsOnFromTypedGauge();
  void choosingTheShownGaugeAppliesIt();

 private:
  void CheckLayout(const LayoutFacts& facts);
};

void TestFrmMain::initTestCase() {
  korvane::testing::BeginGuiTestProgram();
  korvane::InitArithmeticEnvironment();
}

void TestFrmMain::init() {
  korvane::testing::BeginGuiTest();
  korvane::testing::CreateWindows();
}

void TestFrmMain::cleanup() {
  const QString left = korvane::testing::DestroyWindows();
  QVERIFY2(left.isEmpty(), qPrintable(left));
}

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

  // Centred on the desktop by its outer size, up to integer halving.
  const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
  const QRect outer = frmMain->frameGeometry();
  QVERIFY(qAbs((2 * outer.x() + outer.width()) - (2 * desktop.x() + desktop.width())) <= 1);
  QVERIFY(qAbs((2 * outer.y() + outer.height()) - (2 * desktop.y() + desktop.height())) <= 1);
}

void TestFrmMain::layout_data() {
  QTest::addColumn<double>("ppi");
  QTest::addColumn<LayoutFacts>("facts");
  QTest::newRow("96ppi_scaled_by_0.8") << 96.0 << kAt96;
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
  QTRY_COMPARE(FocusName(), QString("leFreq"));
}

void TestFrmMain::tabCycle() {
  QVERIFY(korvane::testing::ShowMainWindow());
  QTRY_COMPARE(FocusName(), QString("leFreq"));
  const QStringList cycle = {"Button1", "leImp",       "leFreq1",   "leFreq2", "Button2", "cbAWG",
                             "leDia",   "leDipoleFrq", "ComboBox1", "Button3", "Button4", "leFreq"};
  for (const QString& next : cycle) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(FocusName(), next);
  }
}

void TestFrmMain::resultFieldsTakeNoFocus() {
  QVERIFY(korvane::testing::ShowMainWindow());
  QTRY_COMPARE(FocusName(), QString("leFreq"));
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
  // Screen readers read the hint as the field's description.
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(frmMain->leDia);
  QVERIFY(accessible != nullptr);
  QCOMPARE(accessible->text(QAccessible::Description), hint);
  QVERIFY(frmMain->leDipoleFrq->toolTip().isEmpty());
  for (const QWidget* w : frmMain->findChildren<QWidget*>()) {
    if (w != frmMain->leDia) QVERIFY2(w->toolTip().isEmpty(), qPrintable(w->objectName()));
  }
  QVERIFY(frmMain->toolTip().isEmpty());
}

// --- Names ----------------------------------------------------------------------

void TestFrmMain::controlNames_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("caption");  // accessible name, or a label's text
  QTest::addColumn<QString>("panel");    // empty: directly on the window

  const QString top = "GroupBox3";
  const QString middle = "GroupBox1";
  const QString bottom = "GroupBox2";
  const auto row = [](const char* name, const char* caption, const QString& panel) {
    QTest::newRow(name) << QString(name) << QString(caption) << panel;
  };
  row("GroupBox3", "Driven dipole and wire tools", {});
  row("leDipoleFrq", "Dipole at", top);
  row("Label9", "MHz", top);
  row("Label11", "Velocity", top);
  row("ComboBox1", "Velocity", top);
  row("Label12", "%", top);
  row("leDipoleLen", "Dipole length", top);
  row("Label8", "meters", top);
  row("leDia", "Wire diameter", top);
  row("Label3", "mm", top);
  row("Label7", "AWG", top);
  row("cbAWG", "AWG", top);
  row("GroupBox1", "Distance between active antenna and parasitic element (Multiband antenna)", {});
  row("leFreq", "Frequency", middle);
  row("Label2", "MHz", middle);
  row("leAvst", "Distance", middle);
  row("Label13", "mm", middle);
  row("Button1", "Calculate!", middle);
  row("GroupBox2",
      "Distance between active antenna and parasitic element (extend antenna bandwidth)", {});
  row("leImp", "Impedance", bottom);
  row("Label6", "Ohm", bottom);
  row("Label1", "F2/F1 should be < 1.3", bottom);
  row("leFreq1", "Frequency active element (F1)", bottom);
  row("Label4", "MHz", bottom);
  row("leRatio", "F2/F1", bottom);
  row("leFreq2", "Frequency extra resonator (F2)", bottom);
  row("Label5", "MHz", bottom);
  row("leAvst2", "Distance", bottom);
  row("Label14", "mm", bottom);
  row("Button2", "Calculate!", bottom);
  row("Button4", "Info", {});
  row("Button3", "Exit", {});
}

void TestFrmMain::controlNames() {
  QFETCH(QString, name);
  QFETCH(QString, caption);
  QFETCH(QString, panel);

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

  if (auto* label = qobject_cast<QLabel*>(control)) {
    QCOMPARE(label->text(), caption);
    return;
  }
  QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
  QVERIFY(accessible != nullptr);
  if (qobject_cast<QLineEdit*>(control) != nullptr ||
      qobject_cast<QComboBox*>(control) != nullptr) {
    // A combo box is announced by its value, so its name comes from its
    // caption label: the label is its buddy, which screen readers see as the
    // labelled-by relation.
    QCOMPARE(control->accessibleName(), caption);
    const QLabel* label = CaptionOf(control);
    QVERIFY(label != nullptr);
    QCOMPARE(label->text(), caption);
    QStringList labels;
    for (const auto& relation : accessible->relations(QAccessible::Label)) {
      labels << relation.first->text(QAccessible::Name);
    }
    QCOMPARE(labels, QStringList{caption});
    if (qobject_cast<QLineEdit*>(control) != nullptr) {
      QCOMPARE(accessible->text(QAccessible::Name), caption);
    }
  } else {
    QCOMPARE(accessible->text(QAccessible::Name), caption);
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
      QCOMPARE(button->text(), caption);
    } else if (auto* group = qobject_cast<QGroupBox*>(control)) {
      QCOMPARE(group->title(), caption);
    }
  }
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
  QTRY_COMPARE(FocusName(), QString("leFreq"));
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

void TestFrmMain::velocityChoiceRunsNothing() {
  QVERIFY(korvane::testing::ShowMainWindow());
  korvane::testing::ModalAnswerer answerer;
  const auto fields = frmMain->findChildren<korvane::TLabeledEdit*>();
  QStringList before;
  for (const auto* field : fields) before << field->objectName() + "=" + field->text();
  QCOMPARE(frmMain->ComboBox1->currentText(), QString("97"));

  // Chosen from the list, then typed.
  frmMain->ComboBox1->setCurrentIndex(0);
  QCOMPARE(frmMain->ComboBox1->currentText(), QString("90"));
  frmMain->ComboBox1->setFocus(Qt::TabFocusReason);
  frmMain->ComboBox1->lineEdit()->selectAll();
  QTest::keyClicks(frmMain->ComboBox1, "95");
  QCOMPARE(frmMain->ComboBox1->currentText(), QString("95"));

  QStringList after;
  for (const auto* field : fields) after << field->objectName() + "=" + field->text();
  QCOMPARE(after, before);
  QVERIFY(answerer.Seen().isEmpty());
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
  QTRY_VERIFY(box->view()->isVisible());
  QTest::keyClick(box->view(), Qt::Key_Return);
  QTRY_VERIFY(!box->view()->isVisible());
  QCOMPARE(frmMain->leDia->text(), QString("1.290"));

  // A different item from the list runs the handler once, not twice.
  frmMain->leDia->setText("old");
  box->showPopup();
  QTRY_VERIFY(box->view()->isVisible());
  QTest::keyClick(box->view(), Qt::Key_Down);
  QTest::keyClick(box->view(), Qt::Key_Return);
  QTRY_VERIFY(!box->view()->isVisible());
  QCOMPARE(box->currentText(), QString("17"));
  QCOMPARE(frmMain->leDia->text(), QString("1.150"));
}

QTEST_MAIN(TestFrmMain)
#include "test_frmMain.moc"
