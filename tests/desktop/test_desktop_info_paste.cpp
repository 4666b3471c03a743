// Pasting into the info window's text box on an X11 desktop with nothing to
// paste: no program owns the clipboard or the primary selection (a fresh
// display, as after the program that copied something has exited). Ctrl+V,
// Shift+Insert and a middle click go in as real input (xdotool); the
// program must go on, take typing after it, and end with status 0.
#include <QtTest>
#include <cstdlib>
#include <cstring>

#include "korvane_run.h"
#include "xdesk.h"

using korvane::desktop::KorvaneRun;
using korvane::desktop::PollUntil;
using korvane::desktop::RunTool;
using korvane::desktop::XDesk;

namespace {

QString Xdotool(const QStringList& arguments) {
  QString why;
  return RunTool("xdotool", arguments, &why) ? QString() : why;
}

// Who owns a selection, as another client asks the X server.
class SelectionOwners {
 public:
  SelectionOwners() : connection_(xcb_connect(nullptr, nullptr)) {}
  ~SelectionOwners() { xcb_disconnect(connection_); }
  SelectionOwners(const SelectionOwners&) = delete;
  SelectionOwners& operator=(const SelectionOwners&) = delete;

  // 0 when nobody owns it (XCB_NONE).
  xcb_window_t Owner(const char* selection) const {
    if (xcb_connection_has_error(connection_) != 0) return XCB_NONE;
    xcb_atom_t atom = XCB_ATOM_PRIMARY;
    if (std::strcmp(selection, "PRIMARY") != 0) {
      auto* reply = xcb_intern_atom_reply(
          connection_,
          xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(selection)), selection),
          nullptr);
      if (reply == nullptr) return XCB_NONE;
      atom = reply->atom;
      std::free(reply);
    }
    auto* reply = xcb_get_selection_owner_reply(
        connection_, xcb_get_selection_owner(connection_, atom), nullptr);
    if (reply == nullptr) return XCB_NONE;
    const xcb_window_t owner = reply->owner;
    std::free(reply);
    return owner;
  }

 private:
  xcb_connection_t* connection_;
};

}  // namespace

class TestDesktopInfoPaste : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void pasteNothingGoesOn_data();
  void pasteNothingGoesOn();

 private:
  std::unique_ptr<XDesk> x_;
};

void TestDesktopInfoPaste::initTestCase() {
  if (qEnvironmentVariable("QT_QPA_PLATFORM") != QLatin1String("xcb") ||
      qEnvironmentVariableIsEmpty("DISPLAY")) {
    QSKIP("needs an X11 desktop session: run through scripts/desktop-session x11");
  }
  x_ = std::make_unique<XDesk>();
  QVERIFY2(x_->Connected(), "no connection to the X server");
}

void TestDesktopInfoPaste::pasteNothingGoesOn_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("ctrl_v") << "ctrl+v";
  QTest::newRow("shift_insert") << "shift+Insert";
  QTest::newRow("middle_click") << "middle";
  QTest::newRow("all_three_in_turn") << "all";
}

void TestDesktopInfoPaste::pasteNothingGoesOn() {
  QFETCH(QString, how);
  KorvaneRun run;
  QVERIFY2(run.Start(), "the program did not start");
  std::optional<xcb_window_t> main;
  QVERIFY2(PollUntil([&] {
             main = x_->FindClient(run.Pid(), "Korvane");
             return (main && x_->FrameExtents(*main)) || !run.Running();
           }),
           "no main window");
  QVERIFY2(main && run.Next("control Button4 .*"), "see the program's output below");
  const auto button = run.Control("Button4");
  const auto client = x_->ClientRect(*main);
  QVERIFY(button && client);
  const QPoint at = client->topLeft() + button->center();
  QCOMPARE(Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}),
           QString());
  QVERIFY2(run.Next("focus Memo1"), "the info window did not open with its text box focused");
  std::optional<xcb_window_t> info;
  QVERIFY2(PollUntil([&] {
             info = x_->FindClient(run.Pid(), "frmInfo");
             return info && x_->InputFocus() == *info;
           }),
           "the info window does not have the keyboard focus");

  const SelectionOwners owners;
  QCOMPARE(owners.Owner("CLIPBOARD"), xcb_window_t(XCB_NONE));
  QCOMPARE(owners.Owner("PRIMARY"), xcb_window_t(XCB_NONE));

  const QRect box = *x_->ClientRect(*info);
  const QStringList middle = {"mousemove", QString::number(box.center().x()),
                              QString::number(box.center().y()), "click", "2"};
  if (how == "middle") {
    QCOMPARE(Xdotool(middle), QString());
  } else if (how == "all") {
    QCOMPARE(Xdotool({"key", "ctrl+v", "shift+Insert"}), QString());
    QCOMPARE(Xdotool(middle), QString());
  } else {
    QCOMPARE(Xdotool({"key", how}), QString());
  }
  // Typed after the paste: handled once the paste has been.
  QCOMPARE(Xdotool({"type", "7"}), QString());
  const auto done = run.Next("keydone 0x37 (\\S+).*");
  QVERIFY2(done && run.Running(), "the program did not survive the paste");
  QCOMPARE(done->captured(1), QString("Memo1"));

  x_->RequestClose(*info);
  QVERIFY2(PollUntil([&] { return !x_->IsViewable(*info); }), "the info window did not close");
  QVERIFY2(PollUntil([&] { return x_->InputFocus() == *main; }),
           "the main window did not get the focus back");
  QCOMPARE(Xdotool({"key", "alt+F4"}), QString());
  QVERIFY2(run.WaitForEnd(), "the program did not end");
  QVERIFY2(run.ExitStatus() == QProcess::NormalExit && run.ExitCode() == 0,
           qPrintable(QStringLiteral("exit status %1 (%2)")
                          .arg(run.ExitCode())
                          .arg(run.ExitStatus() == QProcess::NormalExit ? "normal" : "crash")));
}

QTEST_GUILESS_MAIN(TestDesktopInfoPaste)
#include "test_desktop_info_paste.moc"
