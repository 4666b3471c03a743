// Pasting and dropping into the info window's text box on an X11 desktop. With nothing to
// paste, no program owns the clipboard or the primary selection (a fresh
// display, as after the program that copied something has exited); with
// something, this test program owns them and offers an image, HTML or text
// as another program would. Ctrl+V, Shift+Insert and a middle click go in as
// real input (xdotool); the program must go on, insert plain text only, and
// end with status 0. What the box holds is read from outside too: select
// all, copy, and read the clipboard.
#include <QClipboard>
#include <QDrag>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRasterWindow>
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

// A window of this test program that starts a drag of a text when the
// mouse is pressed in it, as another program's window would, and runs
// `during` inside the drag.
class DragSource : public QRasterWindow {
 public:
  DragSource(QString text, std::function<void()> during)
      : text_(std::move(text)), during_(std::move(during)) {
    setTitle("Drag source");
    resize(160, 90);
  }
  Qt::DropAction Result() const { return result_; }
  int Drags() const { return drags_; }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    ++drags_;
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setText(text_);
    drag->setMimeData(data);
    QTimer::singleShot(0, this, [this] { during_(); });
    result_ = drag->exec(Qt::CopyAction);
  }
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(0, 0, width(), height(), Qt::gray);
  }

 private:
  QString text_;
  std::function<void()> during_;
  Qt::DropAction result_ = Qt::IgnoreAction;
  int drags_ = 0;
};

}  // namespace

class TestDesktopInfoPaste : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void pasteNothingGoesOn_data();
  void pasteNothingGoesOn();
  void pasteOfferedData_data();
  void pasteOfferedData();
  void longDropTwice();

 private:
  // Starts the program and opens the info window, its text box focused.
  QString OpenInfo(KorvaneRun& run, xcb_window_t& main, xcb_window_t& info);
  // Closes the info window and ends the program with Alt+F4; what went
  // wrong, or nothing.
  QString CloseAndEnd(KorvaneRun& run, xcb_window_t main, xcb_window_t info);
  // The text box's whole text, copied by the program (Ctrl+A, Ctrl+C).
  std::optional<QString> BoxText(KorvaneRun& run);

  std::unique_ptr<XDesk> x_;
};

QString TestDesktopInfoPaste::OpenInfo(KorvaneRun& run, xcb_window_t& main, xcb_window_t& info) {
  if (!run.Start()) return "the program did not start";
  std::optional<xcb_window_t> found;
  PollUntil([&] {
    found = x_->FindClient(run.Pid(), "Korvane");
    return (found && x_->FrameExtents(*found)) || !run.Running();
  });
  if (!found || !run.Next("control Button4 .*")) return "no main window";
  main = *found;
  const auto button = run.Control("Button4");
  const auto client = x_->ClientRect(main);
  if (!button || !client) return "no place for Info";
  const QPoint at = client->topLeft() + button->center();
  if (const QString why =
          Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"});
      !why.isEmpty()) {
    return why;
  }
  if (!run.Next("focus Memo1")) return "the info window did not open with its text box focused";
  found.reset();
  if (!PollUntil([&] {
        found = x_->FindClient(run.Pid(), "frmInfo");
        return found && x_->InputFocus() == *found;
      })) {
    return "the info window does not have the keyboard focus";
  }
  info = *found;
  return {};
}

QString TestDesktopInfoPaste::CloseAndEnd(KorvaneRun& run, xcb_window_t main, xcb_window_t info) {
  x_->RequestClose(info);
  if (!PollUntil([&] { return !x_->IsViewable(info); })) return "the info window did not close";
  if (!PollUntil([&] { return x_->InputFocus() == main; })) {
    return "the main window did not get the focus back";
  }
  if (const QString why = Xdotool({"key", "alt+F4"}); !why.isEmpty()) return why;
  if (!run.WaitForEnd()) return "the program did not end";
  if (run.ExitStatus() != QProcess::NormalExit || run.ExitCode() != 0) {
    return QStringLiteral("exit status %1 (%2)")
        .arg(run.ExitCode())
        .arg(run.ExitStatus() == QProcess::NormalExit ? "normal" : "crash");
  }
  return {};
}

std::optional<QString> TestDesktopInfoPaste::BoxText(KorvaneRun& run) {
  if (!Xdotool({"key", "ctrl+a", "ctrl+c"}).isEmpty()) return std::nullopt;
  if (!run.Next("keydone 0x43 Memo1.*")) return std::nullopt;
  return QGuiApplication::clipboard()->text();
}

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

// What another program offers; each row is pasted by Ctrl+V at the end of
// the text and by a middle click.
using MakeMimeData = std::function<QMimeData*()>;
Q_DECLARE_METATYPE(MakeMimeData)

void TestDesktopInfoPaste::pasteOfferedData_data() {
  QTest::addColumn<MakeMimeData>("make");
  QTest::addColumn<QString>("inserted");
  QTest::newRow("image_only") << MakeMimeData([] {
    auto* data = new QMimeData;
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    data->setImageData(image);
    return data;
  }) << "";
  QTest::newRow("html_only") << MakeMimeData([] {
    auto* data = new QMimeData;
    data->setHtml("<b>80 m</b>");
    return data;
  }) << "";
  QTest::newRow("text_beside_html") << MakeMimeData([] {
    auto* data = new QMimeData;
    data->setHtml("<b>rich</b>");
    data->setText("73 de the test");
    return data;
  }) << "73 de the test";
}

void TestDesktopInfoPaste::pasteOfferedData() {
  QFETCH(MakeMimeData, make);
  QFETCH(QString, inserted);
  KorvaneRun run;
  xcb_window_t main = 0, info = 0;
  const QString why = OpenInfo(run, main, info);
  QVERIFY2(why.isEmpty(), qPrintable(why));
  const QRect box = *x_->ClientRect(info);
  QStringList faults;
  for (const bool middle : {false, true}) {
    const std::optional<QString> before = BoxText(run);
    QVERIFY2(before && !before->isEmpty(), "the text box's text could not be copied");
    // Nothing selected, the cursor at the end: Ctrl+V inserts there.
    QVERIFY(Xdotool({"key", "ctrl+End"}).isEmpty());
    QVERIFY(run.Next("keydone 0x1000011 Memo1.*"));
    // From here this program offers the data, on the clipboard and as the
    // primary selection.
    QGuiApplication::clipboard()->setMimeData(make(), QClipboard::Clipboard);
    QGuiApplication::clipboard()->setMimeData(make(), QClipboard::Selection);
    QVERIFY(QGuiApplication::clipboard()->ownsClipboard());
    QVERIFY(QGuiApplication::clipboard()->ownsSelection());
    if (middle) {
      QVERIFY(Xdotool({"mousemove", QString::number(box.center().x()),
                       QString::number(box.center().y()), "click", "2"})
                  .isEmpty());
    } else {
      QVERIFY(Xdotool({"key", "ctrl+v"}).isEmpty());
    }
    const std::optional<QString> after = BoxText(run);
    QVERIFY2(after && run.Running(), "the program did not survive the paste");
    const bool right = inserted.isEmpty() ? *after == *before
                                          : after->size() == before->size() + inserted.size() &&
                                                after->contains(inserted);
    if (!right) {
      faults << QStringLiteral("%1: %2 characters before, %3 after")
                    .arg(middle ? "middle click" : "ctrl+v")
                    .arg(before->size())
                    .arg(after->size());
    }
  }
  QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
  const QString end = CloseAndEnd(run, main, info);
  QVERIFY2(end.isEmpty(), qPrintable(end));
}

// Another program's text of 8,000 digits on one line, dragged into the
// credits and dropped, twice: both go in and the program goes on.
void TestDesktopInfoPaste::longDropTwice() {
  KorvaneRun run;
  xcb_window_t main = 0, info = 0;
  const QString why = OpenInfo(run, main, info);
  QVERIFY2(why.isEmpty(), qPrintable(why));
  const std::optional<QString> before = BoxText(run);
  QVERIFY2(before && !before->isEmpty(), "the text box's text could not be copied");
  const QRect box = *x_->ClientRect(info);
  QString line(8000, Qt::Uninitialized);
  for (qsizetype i = 0; i < line.size(); ++i) line[i] = QChar(char16_t(u'0' + i % 10));
  QStringList faults;
  // Over the box, a few pixels further each time, until the program has
  // seen the drag move twice (so it has answered the first move), then
  // the button goes up there.
  const auto drop_on_box = [&] {
    for (int step = 0; step < 2; ++step) {
      const QPoint at = box.center() + QPoint(8 * step, 4 * step);
      if (!Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y())}).isEmpty() ||
          !run.Next("dragmove Memo1")) {
        faults << "the drag never reached the text box";
        break;
      }
    }
    (void)Xdotool({"mouseup", "1"});
  };
  DragSource source(line, drop_on_box);
  source.setPosition(0, 0);
  source.show();
  QVERIFY(QTest::qWaitForWindowExposed(&source));
  for (int drop = 1; drop <= 2; ++drop) {
    const QPoint at = source.mapToGlobal(QPoint(source.width() / 2, source.height() / 2));
    QCOMPARE(
        Xdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "mousedown", "1"}),
        QString());
    // The drag runs inside the press, until the button goes up.
    QVERIFY2(PollUntil([&] { return source.Drags() == drop; }), "the drag did not start");
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    QVERIFY2(run.Next("dropdone Memo1") && run.Running(), "the program did not survive the drop");
    QCOMPARE(source.Result(), Qt::CopyAction);
  }
  // Both drops went in. A click gives the text box the keys again.
  QCOMPARE(Xdotool({"mousemove", QString::number(box.center().x()),
                    QString::number(box.center().y()), "click", "1"}),
           QString());
  QVERIFY2(PollUntil([&] { return x_->InputFocus() == info; }), "the info window has no focus");
  const std::optional<QString> after = BoxText(run);
  QVERIFY2(after && run.Running(), "the text box's text could not be copied after the drops");
  QCOMPARE(after->size(), before->size() + 2 * line.size());
  const QString end = CloseAndEnd(run, main, info);
  QVERIFY2(end.isEmpty(), qPrintable(end));
}

QTEST_MAIN(TestDesktopInfoPaste)
#include "test_desktop_info_paste.moc"
