// Where windows open on desktops of one or several monitors: the arithmetic
// of the placement, without a window system.
#include <QtTest>

#include "ui/platform/placement.h"

using korvane::CentredClientPosition;
using korvane::OntoMonitors;

namespace {

using Monitors = QList<QRect>;

// Layouts users have: side by side of different sizes, one above the other
// but offset, and a small one beside a big one, each with a hole in the
// rectangle they span.
const QRect kWide(0, 0, 1920, 1080);
const QRect kBelowRight(1920, 1080, 1280, 1024);  // spans 3200 x 2104
const QRect kRightTop(1920, 0, 1280, 1024);       // spans 3200 x 1080
const QRect kSmallLeft(-1024, 200, 1024, 768);

QString Text(const QRect& r) {
  return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

}  // namespace

class TestPlacement : public QObject {
  Q_OBJECT

 private slots:
  void ontoMonitors_data();
  void ontoMonitors();
  void centredOnSpannedDesktop_data();
  void centredOnSpannedDesktop();
};

void TestPlacement::ontoMonitors_data() {
  QTest::addColumn<Monitors>("monitors");
  QTest::addColumn<QRect>("outer");
  QTest::addColumn<QRect>("expected");

  const auto row = [](const char* tag, const Monitors& monitors, QRect outer, QRect expected) {
    QTest::newRow(tag) << monitors << outer << expected;
  };
  row("no_monitors_listed_stays", Monitors{}, QRect(5000, 5000, 400, 300),
      QRect(5000, 5000, 400, 300));
  row("inside_one_monitor_stays", Monitors{kWide, kBelowRight}, QRect(100, 100, 400, 300),
      QRect(100, 100, 400, 300));
  row("across_two_touching_monitors_stays", Monitors{kWide, kRightTop}, QRect(1800, 100, 400, 300),
      QRect(1800, 100, 400, 300));
  row("exactly_filling_a_monitor_stays", Monitors{kWide, kBelowRight}, kBelowRight, kBelowRight);
  // The centre of 3200 x 2104 is (1600, 1052), on the wide monitor: the
  // window goes up just far enough to end on its last row.
  row("centre_of_hole_layout_moves_up_onto_wide", Monitors{kWide, kBelowRight},
      QRect(1354, 839, 492, 426), QRect(1354, 654, 492, 426));
  row("one_pixel_over_the_edge_moves_one_pixel", Monitors{kWide, kBelowRight},
      QRect(1000, 655, 492, 426), QRect(1000, 654, 492, 426));
  row("in_the_hole_nearer_the_lower_monitor", Monitors{kWide, kBelowRight},
      QRect(2400, 900, 400, 300), QRect(2400, 1080, 400, 300));
  row("in_the_hole_nearer_the_wide_monitor", Monitors{kWide, kBelowRight},
      QRect(1900, 100, 400, 300), QRect(1520, 100, 400, 300));
  row("below_the_shorter_of_side_by_side", Monitors{kWide, kRightTop}, QRect(2500, 900, 400, 300),
      QRect(2500, 724, 400, 300));
  row("at_negative_coordinates", Monitors{kSmallLeft, kWide}, QRect(-1100, 100, 400, 300),
      QRect(-1024, 200, 400, 300));
  row("equally_near_takes_the_first_listed",
      Monitors{QRect(0, 0, 1000, 1000), QRect(1200, 0, 1000, 1000)}, QRect(900, 400, 400, 200),
      QRect(600, 400, 400, 200));
  row("larger_than_its_monitor_keeps_top_left_on_it",
      Monitors{QRect(0, 0, 800, 600), QRect(800, 0, 1920, 1080)}, QRect(-50, -40, 900, 700),
      QRect(0, 0, 900, 700));
}

void TestPlacement::ontoMonitors() {
  QFETCH(Monitors, monitors);
  QFETCH(QRect, outer);
  QFETCH(QRect, expected);
  const QRect placed = OntoMonitors(outer, monitors);
  QVERIFY2(placed == expected, qPrintable(QStringLiteral("%1 went to %2, expected %3")
                                              .arg(Text(outer), Text(placed), Text(expected))));
}

void TestPlacement::centredOnSpannedDesktop_data() {
  QTest::addColumn<Monitors>("monitors");
  QTest::addColumn<QRect>("bounds");
  QTest::addColumn<QPoint>("expected");

  const auto row = [](const char* tag, const Monitors& monitors, QRect bounds, QPoint expected) {
    QTest::newRow(tag) << monitors << bounds << expected;
  };
  // A 490 x 405 client in a frame of 1, 20, 1, 1 (left, top, right, bottom):
  // outer 492 x 426.
  row("one_monitor", Monitors{QRect(0, 0, 1280, 1024)}, QRect(), QPoint(394 + 1, 299 + 20));
  // An odd difference halves down: 787 / 2 and 597 / 2.
  row("one_monitor_odd_difference_halved_down", Monitors{QRect(0, 0, 1279, 1023)}, QRect(),
      QPoint(393 + 1, 298 + 20));
  row("side_by_side_centre_on_wide_kept", Monitors{kWide, kRightTop}, QRect(),
      QPoint(1354 + 1, 327 + 20));
  row("offset_below_centre_moved_onto_wide", Monitors{kWide, kBelowRight}, QRect(),
      QPoint(1354 + 1, 654 + 20));
  // The bounds come first, the monitors after: a window pushed by bounds
  // that reach into a hole ends on a monitor all the same, by the least move
  // (left of the wide monitor's right edge).
  row("inside_bounds_then_onto_monitor", Monitors{kWide, kBelowRight}, QRect(1500, 0, 1700, 2104),
      QPoint(1428 + 1, 654 + 20));
}

void TestPlacement::centredOnSpannedDesktop() {
  QFETCH(Monitors, monitors);
  QFETCH(QRect, bounds);
  QFETCH(QPoint, expected);
  QRect spanned;
  for (const QRect& m : monitors) spanned |= m;
  const QPoint client =
      CentredClientPosition(spanned, QSize(490, 405), QMargins(1, 20, 1, 1), bounds, monitors);
  QCOMPARE(client, expected);
}

QTEST_GUILESS_MAIN(TestPlacement)
#include "test_placement.moc"
