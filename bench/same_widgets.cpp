// The floor for Korvane's start-up: the same two windows built from the same
// Qt widget kinds, at the same positions and sizes, with the same window
// flags, fixed sizes and fonts, and nothing else. The main window is shown,
// the info window is created hidden, as Korvane does.
//
// Left out, because they are what Korvane adds on top of its widgets: the
// handlers and their bindings, the number text module and the checked
// arithmetic (the fields hold the texts that Korvane computes, as literals),
// the regional settings, the accessibility factory, accessible names and
// descriptions, buddies, tab order, the copy action, the key filter, the
// readable-result palette, the window icon, the centring on the screen and
// the X11 frame request, and the Wayland title bars.
//
// The layout needs its fonts (the fixed layout cuts longer captions in a
// wider default font), so they are the same as Korvane's. With the argument
// --default-fonts the windows keep Qt's default font instead, to measure what
// the fonts cost.
//   same_widgets [--default-fonts]
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QWidget>
#include <cstring>

#include "startup_probe.h"

namespace {

void ArmProbe() { korvane::bench::ArmStartupProbe(); }

// Design values are at 120 PPI, scaled to the screen as Korvane scales them.
double g_factor = 1.0;
int S(int design) { return qRound(design * g_factor); }
QRect R(int x, int y, int w, int h) { return {S(x), S(y), S(w), S(h)}; }

QWidget* Panel(QWidget* parent, const QString& caption, QRect design, QSize client) {
  auto* box = new QGroupBox(caption, parent);
  box->setGeometry(R(design.x(), design.y(), design.width(), design.height()));
  auto* area = new QWidget(box);
  const int side = (design.width() - client.width()) / 2;
  const int top = design.height() - client.height() - side;
  area->setGeometry(R(side, top, client.width(), client.height()));
  return area;
}

// A line edit with its caption label to its left, created in that order.
QLineEdit* Field(QWidget* parent, const char* caption, const char* text, bool enabled, int x, int y,
                 int w, int h) {
  auto* edit = new QLineEdit(parent);
  auto* label = new QLabel(caption, parent);
  edit->setText(text);
  if (!enabled) edit->setEnabled(false);
  edit->setGeometry(R(x, y, w, h));
  label->adjustSize();
  label->move(edit->x() - S(3) - label->width(),
              edit->y() + (edit->height() - label->height()) / 2);
  return edit;
}

QLabel* Label(QWidget* parent, const char* text, int x, int y) {
  auto* label = new QLabel(text, parent);
  label->move(S(x), S(y));
  label->adjustSize();
  return label;
}

QComboBox* Combo(QWidget* parent, const QStringList& items, int current, QRect geometry) {
  auto* combo = new QComboBox(parent);
  combo->setEditable(true);
  combo->addItems(items);
  combo->setCurrentIndex(current);
  combo->setGeometry(geometry);
  return combo;
}

QPushButton* Button(QWidget* parent, const char* text, QRect geometry) {
  auto* button = new QPushButton(text, parent);
  button->setGeometry(geometry);
  return button;
}

QFont DesignFont(QFont base) {
  base.setFamilies({"Liberation Sans", "Arimo", base.family()});
  base.setPixelSize(S(15));
  return base;
}

void BuildMain(QWidget& w, bool same_fonts) {
  w.setWindowTitle("Korvane");
  w.setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
  w.setFixedSize(S(612), S(506));
  if (same_fonts) w.setFont(DesignFont(w.font()));

  QWidget* top = Panel(&w, "Driven dipole and wire tools", {10, 8, 591, 120}, {587, 95});
  Field(top, "Dipole at", "3.7", true, 70, 7, 100, 28);
  Label(top, "MHz", 173, 10);
  Label(top, "Velocity", 215, 10);
  Combo(top, {"90", "91", "92", "93", "94", "95", "96", "97", "98", "99", "100"}, 7,
        R(273, 7, 57, 28));
  Label(top, "%", 337, 10);
  Field(top, "Dipole length", "39.297", false, 449, 7, 80, 28);
  Label(top, "meters", 533, 10);
  Field(top, "Wire diameter", "1.4", true, 104, 56, 100, 28);
  Label(top, "mm", 208, 60);
  Label(top, "AWG", 251, 60);
  Combo(top, {"0000", "000", "00", "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",
              "8",    "9",   "10", "11", "12", "13", "14", "15", "16", "17", "18",
              "19",   "20",  "21", "22", "23", "24", "25", "26", "27", "28"},
        19, R(288, 56, 54, 28));

  QWidget* middle =
      Panel(&w, "Distance between active antenna and parasitic element (Multiband antenna)",
            {10, 138, 591, 115}, {587, 90});
  Field(middle, "Frequency", "7.1", true, 104, 9, 100, 28);
  Label(middle, "MHz", 208, 14);
  Field(middle, "Distance", "76.1", false, 392, 9, 100, 28);
  Label(middle, "mm", 499, 14);
  Button(middle, "Calculate!", R(392, 49, 100, 31));

  QWidget* bottom =
      Panel(&w, "Distance between active antenna and parasitic element (extend antenna bandwidth)",
            {10, 263, 591, 191}, {587, 166});
  Field(bottom, "Impedance", "50", true, 211, 24, 100, 28);
  Label(bottom, "Ohm", 321, 29);
  Label(bottom, "F2/F1 should be < 1.3", 406, 33);
  Field(bottom, "Frequency active element (F1)", "3.68", true, 211, 56, 100, 28);
  Label(bottom, "MHz", 319, 60);
  Field(bottom, "F2/F1", "1.01086957", false, 448, 56, 100, 28);
  Field(bottom, "Frequency extra resonator (F2)", "3.72", true, 211, 92, 100, 28);
  Label(bottom, "MHz", 321, 94);
  Field(bottom, "Distance", "178.8", false, 448, 92, 100, 28);
  Label(bottom, "mm", 553, 94);
  Button(bottom, "Calculate!", R(456, 129, 100, 31));

  Button(&w, "Info", R(386, 463, 94, 31));
  Button(&w, "Exit", R(495, 463, 94, 31));
}

// As long as the credits Korvane shows (751 characters in four lines, the
// third empty), in plain words.
const char* const kText =
    "Every line of this text stands in for the credits, with words of an ordinary length and "
    "nothing else to it. Every line of this text stands in for the credits, with words of an "
    "ordinary length and nothing else to it. Every line of this text stands in for the "
    "credits, with words of an ordinary length and nothing else to it. Every line of this text "
    "stands in for the credits, with words of an ordinary length and nothing e.\n"
    "Every line of this text stands in for the credits, with words of an ordinary length and "
    "nothing else to it. Every line of this text stands in for the credits, with words of an "
    "ordinary length and nothing else to it.\n"
    "\n"
    "Every line of this text stands in for the credits, with words of an ordinary length and "
    "nothing else to it. Ev.";

void BuildInfo(QDialog& d, bool same_fonts) {
  d.setWindowTitle("frmInfo");
  d.setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
  d.setFixedSize(S(614), S(395));
  if (same_fonts) d.setFont(DesignFont(d.font()));
  auto* memo = new QPlainTextEdit(&d);
  memo->setGeometry(R(11, 8, 591, 371));
  memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The text before the font, as Korvane does it: QPlainTextEdit lays a new
  // text out at once in its current font, and a font change only drops the
  // layout, so in this order the hidden window loads no font of its own.
  memo->setPlainText(QString::fromUtf8(kText));
  if (same_fonts) {
    QFont font = QApplication::font();
    font.setFamilies({"Comic Sans MS", "Comic Neue", font.family()});
    memo->setFont(font);
  }
}

}  // namespace
Q_COREAPP_STARTUP_FUNCTION(ArmProbe)

int main(int argc, char** argv) {
  const bool same_fonts = !(argc > 1 && std::strcmp(argv[1], "--default-fonts") == 0);
  // Korvane's windows scale themselves; Qt scales nothing on top.
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  QApplication app(argc, argv);
  const QScreen* screen = QGuiApplication::primaryScreen();
  g_factor = (screen != nullptr ? screen->logicalDotsPerInch() : 120.0) / 120.0;
  QWidget main_window;
  BuildMain(main_window, same_fonts);
  QDialog info_window;
  BuildInfo(info_window, same_fonts);
  main_window.show();
  return QApplication::exec();
}
