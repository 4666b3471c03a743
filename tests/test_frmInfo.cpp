// The info window: its layout and text, and how Info opens it modally over
// the main window, centred, focused, and hidden (never destroyed) on close.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QImage>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>
#include <QtTest>
#include <algorithm>
#include <functional>
#include <optional>

#include "u_frmInfo.h"
#include "u_frmMain.h"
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

// Whether inner stands centred on outer: its left edge half the difference
// of the widths, in whole pixels (integer division), right of outer's left
// edge, and likewise for the top. The info window is the wider one by
// design, so the difference is negative.
bool CentredOn(const QRect& inner, const QRect& outer) {
  return inner.x() == outer.x() + (outer.width() - inner.width()) / 2 &&
         inner.y() == outer.y() + (outer.height() - inner.height()) / 2;
}

QString Describe(const QRect& r) {
  return QString("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// What the info window looked like while it was open.
struct SeenOpen {
  bool answered = false;
  QWidget* modal = nullptr;
  Qt::WindowModality modality = Qt::NonModal;
  QString focus;  // the focus widget once the text box has it, or after a timeout
  QRect infoFrame;
  QRect mainFrame;
  QString text;
};

// Records the open info window once the text box has the focus.
SeenOpen Inspect(QWidget* modal) {
  SeenOpen seen;
  seen.answered = true;
  seen.modal = modal;
  seen.modality = modal->windowModality();
  (void)QTest::qWaitFor([] { return QApplication::focusWidget() == frmInfo->Memo1; });
  seen.focus = FocusName();
  seen.infoFrame = modal->frameGeometry();
  seen.mainFrame = frmMain->frameGeometry();
  seen.text = frmInfo->Memo1->toPlainText();
  return seen;
}

}  // namespace

class TestFrmInfo : public korvane::testing::WindowTestCase {
  Q_OBJECT

 private slots:
  void windowLayout_data();
  void windowLayout();
  void textAndFont();
  void creditsScrollOnlyWhenTheyDoNotFit_data();
  void creditsScrollOnlyWhenTheyDoNotFit();
  void infoOpensModalCentredAndFocused();
  void mainWindowBlockedWhileOpen();
  void closingHidesAndKeepsTypedText();
  void pasteAndDropTakePlainTextOnly_data();
  void pasteAndDropTakePlainTextOnly();
  void longOneLineInsertions_data();
  void longOneLineInsertions();
  void typingStopsAtTheLimit();
  void creditsReadByScreenLine();

 private:
};

void TestFrmInfo::windowLayout_data() {
  QTest::addColumn<double>("ppi");
  QTest::addColumn<QSize>("client");
  QTest::addColumn<QRect>("memo");
  // 614 x 395 -> 491.2, 316; 11, 8, 591 x 371 -> 8.8, 6.4, 472.8, 296.8
  QTest::newRow("96ppi_scaled_by_0_8") << 96.0 << QSize(491, 316) << QRect(9, 6, 473, 297);
  QTest::newRow("120ppi_design_values") << 120.0 << QSize(614, 395) << QRect(11, 8, 591, 371);
}

void TestFrmInfo::windowLayout() {
  QFETCH(double, ppi);
  QFETCH(QSize, client);
  QFETCH(QRect, memo);
  korvane::SetScalingPpiOverride(ppi);
  korvane::testing::CreateWindows();
  QVERIFY(korvane::testing::ShowMainWindow());
  QVERIFY(!frmInfo->isVisible());  // hidden until Info is pressed

  QCOMPARE(frmInfo->windowTitle(), QString("frmInfo"));
  // A screen reader hears what the window is, and how to leave it.
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(frmInfo);
  QCOMPARE(window->text(QAccessible::Name), QString("Credits"));
  QVERIFY(window->text(QAccessible::Description).contains("Alt+F4 closes this window"));
  QCOMPARE(frmInfo->size(), client);
  QCOMPARE(frmInfo->minimumSize(), client);
  QCOMPARE(frmInfo->maximumSize(), client);
  QCOMPARE(frmInfo->Memo1->geometry(), memo);
  // The credits are drawn at the platform's default text size at every
  // scale, not at the window's design size.
  QCOMPARE(QFontInfo(frmInfo->Memo1->font()).pixelSize(),
           QFontInfo(QApplication::font()).pixelSize());
  // A tool window with a close box only.
  const Qt::WindowFlags flags = frmInfo->windowFlags();
  QCOMPARE(frmInfo->windowType(), Qt::Tool);
  QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
  QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
  QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
  QVERIFY(!frmInfo->isSizeGripEnabled());
  QCOMPARE(frmInfo->findChildren<QPlainTextEdit*>().size(), 1);
}

void TestFrmInfo::textAndFont() {
  const QPlainTextEdit* memo = frmInfo->Memo1;
  QCOMPARE(memo->objectName(), QString("Memo1"));
  const QStringList lines = memo->toPlainText().split('\n');
  QCOMPARE(lines.size(), 4);
  QVERIFY(lines[0].contains(
      "\"The Coupled-Resonator Principle: A flexible Methode for Multiband Antennas\""));
  QVERIFY(lines[0].contains("US Patent Number: 5,489,914 dated Feb. 6, 1996"));
  QVERIFY(lines[0].contains("\"Et andet princip for afstemte multibånds antenner\""));
  QVERIFY(
      lines[1].startsWith("Two more articles published in QST in 1995 also use these principles."));
  QVERIFY(lines[1].contains("\"A Wideband 80-Meters Dipole\""));
  QVERIFY(lines[1].contains("\"The Offset Multiband Trapless Antenna (OMTA)\""));
  QCOMPARE(lines[2], QString());
  QVERIFY(!lines[3].isEmpty());

  const QStringList families = memo->font().families();
  QVERIFY(families.size() >= 2);
  QCOMPARE(families.mid(0, 2), (QStringList{"Comic Sans MS", "Comic Neue"}));

  // Editable, wrapped at the box's width, never scrolled sideways.
  QVERIFY(!memo->isReadOnly());
  QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// A vertical scroll bar when, and only when, the text does not fit: none
// at the designed font, one at a desktop font of 14 and 16 pt, which reaches
// the last line; none again once the text is short.
void TestFrmInfo::creditsScrollOnlyWhenTheyDoNotFit_data() {
  QTest::addColumn<double>("points");
  QTest::addColumn<bool>("bar");
  QTest::newRow("designed_font") << 0.0 << false;
  QTest::newRow("14pt") << 14.0 << true;
  QTest::newRow("16pt") << 16.0 << true;
}

void TestFrmInfo::creditsScrollOnlyWhenTheyDoNotFit() {
  QFETCH(double, points);
  QFETCH(bool, bar);
  QPlainTextEdit* memo = frmInfo->Memo1;
  if (points > 0) {
    QFont font = memo->font();
    font.setPointSizeF(points);
    memo->setFont(font);
  }
  frmInfo->show();
  QVERIFY(QTest::qWaitForWindowExposed(frmInfo));
  QScrollBar* scroll = memo->verticalScrollBar();
  KORVANE_TRY_COMPARE(scroll->isVisible(), bar);
  if (bar) {
    // The end of the text is in reach: scrolled to the bottom, its last
    // character is inside the box.
    scroll->setValue(scroll->maximum());
    QTextCursor end(memo->document());
    end.movePosition(QTextCursor::End);
    QVERIFY(memo->viewport()->rect().contains(memo->cursorRect(end)));
    memo->setPlainText("Short.");
    KORVANE_TRY_VERIFY(!scroll->isVisible());
  }
  frmInfo->hide();
}

void TestFrmInfo::infoOpensModalCentredAndFocused() {
  QVERIFY(korvane::testing::ShowMainWindow());
  SeenOpen seen;
  {
    korvane::testing::ModalAnswerer answerer;
    answerer.SetAnswer([&seen](QWidget* modal) {
      seen = Inspect(modal);
      modal->close();
    });
    QTest::mouseClick(frmMain->Button4, Qt::LeftButton);
  }
  QVERIFY(seen.answered);
  QCOMPARE(seen.modal, frmInfo);
  QCOMPARE(seen.modality, Qt::ApplicationModal);
  QCOMPARE(seen.focus, QString("Memo1"));
  QVERIFY2(CentredOn(seen.infoFrame, seen.mainFrame),
           qPrintable(Describe(seen.infoFrame) + " over " + Describe(seen.mainFrame)));
  // Closed. Whether the main window becomes active again is the window
  // manager's part, which the offscreen platform does not play; that the main
  // window takes input again is checked below.
  QVERIFY(!frmInfo->isVisible());
  QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

// Run inside the application's own event loop, where a click on Exit that got
// through would end the loop.
void TestFrmInfo::mainWindowBlockedWhileOpen() {
  QVERIFY(korvane::testing::ShowMainWindow());
  QSignalSpy exitClicked(frmMain->Button3, &QAbstractButton::clicked);
  QSignalSpy infoClicked(frmMain->Button4, &QAbstractButton::clicked);
  int exitClicksWhileOpen = -1;
  int infoClicksWhileOpen = -1;
  bool openAfterClicks = false;
  korvane::testing::ModalAnswerer answerer;
  answerer.SetAnswer([&](QWidget* modal) {
    ClickThroughWindow(frmMain->Button3);
    ClickThroughWindow(frmMain->Button4);
    exitClicksWhileOpen = int(exitClicked.count());
    infoClicksWhileOpen = int(infoClicked.count());
    openAfterClicks = modal->isVisible() && QApplication::activeModalWidget() == modal;
    modal->close();
  });
  QTimer::singleShot(0, frmMain, [] {
    ClickThroughWindow(frmMain->Button4);  // returns when the info window is closed
    ClickThroughWindow(frmMain->Button3);  // usable again: ends the loop
  });
  LoopWatchdog watchdog;
  QCOMPARE(QApplication::exec(), 0);
  QCOMPARE(answerer.Seen().size(), 1);
  QCOMPARE(exitClicksWhileOpen, 0);
  // The click that opened it is still being handled (its handler runs the
  // window), so the spy has not seen it yet; a second click would show.
  QCOMPARE(infoClicksWhileOpen, 0);
  QVERIFY(openAfterClicks);
  QCOMPARE(infoClicked.count(), 1);
  QCOMPARE(exitClicked.count(), 1);
}

void TestFrmInfo::closingHidesAndKeepsTypedText() {
  QVERIFY(korvane::testing::ShowMainWindow());
  const QPointer<korvane::TfrmInfo> window = frmInfo;
  const QString typed = "73 de the test";
  SeenOpen first;
  int blocksAfterEnter = 0;
  bool openAfterEnterAndEscape = false;
  {
    korvane::testing::ModalAnswerer answerer;
    answerer.SetAnswer([&](QWidget* modal) {
      first = Inspect(modal);
      QTest::keyClicks(frmInfo->Memo1, typed);
      // Enter starts a new line; neither it nor Escape closes the window.
      QTest::keyClick(frmInfo->Memo1, Qt::Key_Return);
      QTest::keyClick(frmInfo->Memo1, Qt::Key_Escape);
      blocksAfterEnter = frmInfo->Memo1->blockCount();
      openAfterEnterAndEscape = modal->isVisible();
      modal->windowHandle()->close();  // what the close box does
    });
    QTest::mouseClick(frmMain->Button4, Qt::LeftButton);
  }
  QVERIFY(first.answered);
  QCOMPARE(first.focus, QString("Memo1"));
  QCOMPARE(blocksAfterEnter, 5);
  QVERIFY(openAfterEnterAndEscape);
  QVERIFY(!window.isNull());
  QVERIFY(!window->isVisible());
  const QString edited = window->Memo1->toPlainText();
  QVERIFY(edited.contains(typed));

  // Moved elsewhere, and the main window too: the next opening centres the
  // same window over the main window's new place.
  window->move(0, 0);
  frmMain->move(frmMain->pos() + QPoint(37, 23));
  SeenOpen second;
  {
    korvane::testing::ModalAnswerer answerer;
    answerer.SetAnswer([&second](QWidget* modal) {
      second = Inspect(modal);
      qobject_cast<QDialog*>(modal)->reject();
    });
    QTest::mouseClick(frmMain->Button4, Qt::LeftButton);
  }
  QVERIFY(second.answered);
  QCOMPARE(second.modal, window.data());
  QCOMPARE(second.focus, QString("Memo1"));
  QCOMPARE(second.text, edited);
  QVERIFY(second.mainFrame != first.mainFrame);
  QVERIFY2(CentredOn(second.infoFrame, second.mainFrame),
           qPrintable(Describe(second.infoFrame) + " over " + Describe(second.mainFrame)));
  QVERIFY(!window.isNull());
  QVERIFY(!window->isVisible());
}

// What the clipboard or a drag offers; nullptr: the clipboard is cleared.
using MakeMimeData = std::function<QMimeData*()>;
Q_DECLARE_METATYPE(MakeMimeData)

void TestFrmInfo::pasteAndDropTakePlainTextOnly_data() {
  QTest::addColumn<MakeMimeData>("make");
  QTest::addColumn<QString>("inserted");
  const auto with = [](const std::function<void(QMimeData&)>& fill) {
    return MakeMimeData([fill] {
      auto* data = new QMimeData;
      fill(*data);
      return data;
    });
  };
  QTest::newRow("cleared_clipboard") << MakeMimeData([] { return nullptr; }) << "";
  QTest::newRow("no_format_at_all") << with([](QMimeData&) {}) << "";
  QTest::newRow("empty_text") << with([](QMimeData& d) { d.setText(""); }) << "";
  QTest::newRow("image_only") << with([](QMimeData& d) {
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::white);
    d.setImageData(image);
  }) << "";
  QTest::newRow("html_only") << with([](QMimeData& d) { d.setHtml("<b>80 m</b>"); }) << "";
  QTest::newRow("unknown_format_only")
      << with([](QMimeData& d) { d.setData("application/x-antenna", "7.1"); }) << "";
  // A list of files or links reads as the links' text.
  QTest::newRow("file_list") << with([](QMimeData& d) {
    d.setUrls({QUrl::fromLocalFile("/tmp/dipole.txt")});
  }) << "file:///tmp/dipole.txt";
  QTest::newRow("text_beside_html_and_image") << with([](QMimeData& d) {
    d.setHtml("<i>rich</i>");
    d.setImageData(QImage(2, 2, QImage::Format_RGB32));
    d.setText("plain");
  }) << "plain";
  QTest::newRow("lines") << with([](QMimeData& d) { d.setText("7.1\n14.2"); }) << "7.1\n14.2";
}

// Ctrl+V and Shift+Insert take the clipboard, a drop the dragged data: the
// text box gets the plain text, or nothing, and the program goes on. (The
// middle click with the primary selection is an X11 path; the desktop tests
// take it.)
void TestFrmInfo::pasteAndDropTakePlainTextOnly() {
  QFETCH(MakeMimeData, make);
  QFETCH(QString, inserted);
  QPlainTextEdit* memo = frmInfo->Memo1;
  frmInfo->show();
  QVERIFY(QTest::qWaitForWindowExposed(frmInfo));
  const QString before = "73 ";
  const auto reset = [&] {
    memo->setPlainText(before);
    memo->moveCursor(QTextCursor::End);
  };
  const auto paste = [&](QKeyCombination keys) {
    reset();
    if (QMimeData* data = make()) {
      QGuiApplication::clipboard()->setMimeData(data);
    } else {
      QGuiApplication::clipboard()->clear();
    }
    QTest::keyClick(memo, keys.key(), keys.keyboardModifiers());
    return memo->toPlainText();
  };
  QCOMPARE(paste(Qt::ControlModifier | Qt::Key_V), before + inserted);
  QCOMPARE(paste(Qt::ShiftModifier | Qt::Key_Insert), before + inserted);

  const std::unique_ptr<QMimeData> dragged(make());
  if (dragged == nullptr) return;
  reset();
  // Right of the only line's end: the text goes there.
  const QPoint at(memo->viewport()->width() - 4, memo->cursorRect().center().y());
  QDragEnterEvent enter(at, Qt::CopyAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(memo->viewport(), &enter);
  QCOMPARE(enter.isAccepted(), !inserted.isEmpty());
  QDropEvent drop(at, Qt::CopyAction, dragged.get(), Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(memo->viewport(), &drop);
  QCOMPARE(memo->toPlainText(), before + inserted);
  // Undone as one step.
  memo->undo();
  QCOMPARE(memo->toPlainText(), before);
}

namespace {

// n digits on one line: 0123456789012...
QString OneLine(qsizetype n) {
  QString text(n, Qt::Uninitialized);
  for (qsizetype i = 0; i < n; ++i) text[i] = QChar(static_cast<char16_t>(u'0' + i % 10));
  return text;
}

// Drops text on the box's viewport at a point, as a drag from another
// program ends there.
void DropAt(QPlainTextEdit& memo, const QString& text, QPoint at) {
  QMimeData data;
  data.setText(text);
  QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(memo.viewport(), &enter);
  QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(memo.viewport(), &move);
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(memo.viewport(), &drop);
}

}  // namespace

void TestFrmInfo::longOneLineInsertions_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<qsizetype>("chars");
  QTest::addColumn<int>("times");
  // Two long drops, the second into the line the first made.
  QTest::newRow("drop_8000_twice") << "drop" << qsizetype(8'000) << 2;
  QTest::newRow("drop_8000_at_the_end_twice") << "drop_end" << qsizetype(8'000) << 2;
  QTest::newRow("ctrl_v_100000") << "ctrl_v" << qsizetype(100'000) << 1;
  QTest::newRow("shift_insert_300000") << "shift_insert" << qsizetype(300'000) << 1;
  QTest::newRow("ctrl_v_1000000") << "ctrl_v" << qsizetype(1'000'000) << 1;
  QTest::newRow("drop_1000000") << "drop" << qsizetype(1'000'000) << 1;
  QTest::newRow("ctrl_v_50000000") << "ctrl_v" << qsizetype(50'000'000) << 1;
  QTest::newRow("ctrl_v_60000_twice") << "ctrl_v" << qsizetype(60'000) << 2;
}

// A long text without a line break goes into the credits box quickly and
// safely, by any path: up to the box's limit, with a note at the box when
// some of it did not fit. (The cost gates time it.)
void TestFrmInfo::longOneLineInsertions() {
  QFETCH(QString, how);
  QFETCH(qsizetype, chars);
  QFETCH(int, times);
  auto* memo = frmInfo->Memo1;
  frmInfo->show();
  QVERIFY(QTest::qWaitForWindowExposed(frmInfo));
  memo->clear();
  const QString text = OneLine(chars);
  qsizetype expected = 0;
  for (int i = 0; i < times; ++i) {
    if (how.startsWith("drop")) {
      if (how == "drop_end") {
        memo->moveCursor(QTextCursor::End);
        QCoreApplication::processEvents();  // scrolled to the end
      }
      const QPoint at = how == "drop_end" ? memo->cursorRect().center() + QPoint(2, 0)
                                          : memo->viewport()->rect().center();
      DropAt(*memo, text, at);
    } else {
      QGuiApplication::clipboard()->setText(text);
      if (how == "ctrl_v") {
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
      } else {
        QTest::keyClick(memo, Qt::Key_Insert, Qt::ShiftModifier);
      }
    }
    QCoreApplication::processEvents();
    expected = std::min(expected + chars, korvane::TPlainTextBox::kMaxChars);
    QCOMPARE(memo->document()->characterCount() - 1, expected);
  }
  const QString held = memo->toPlainText();
  QVERIFY(std::all_of(held.begin(), held.end(), [](QChar c) { return c.isDigit(); }));
  const korvane::TBalloon* note = korvane::TBalloon::Of(*frmInfo);
  const bool cut = chars * times > korvane::TPlainTextBox::kMaxChars;
  QCOMPARE(note != nullptr && note->isVisible(), cut);
  if (cut) QCOMPARE(note->text(), korvane::TPlainTextBox::FullNote());
  // The cursor is in view after the insertion, and the box repaints.
  QVERIFY(memo->viewport()->rect().intersects(memo->cursorRect()));
  memo->repaint();
  frmInfo->hide();
}

// Full, the box takes no more typing and says why; with room again, it does.
void TestFrmInfo::typingStopsAtTheLimit() {
  auto* memo = frmInfo->Memo1;
  frmInfo->show();
  QVERIFY(QTest::qWaitForWindowExposed(frmInfo));
  memo->setPlainText(OneLine(korvane::TPlainTextBox::kMaxChars - 1));
  memo->moveCursor(QTextCursor::End);
  QTest::keyClicks(memo, "ab");
  QCOMPARE(memo->toPlainText().right(2), QString("8a"));
  KORVANE_TRY_VERIFY(korvane::TBalloon::Of(*frmInfo) != nullptr &&
                     korvane::TBalloon::Of(*frmInfo)->isVisible());
  QTest::keyClick(memo, Qt::Key_Return);
  QCOMPARE(memo->document()->blockCount(), 1);
  QTest::keyClick(memo, Qt::Key_Backspace);
  QTest::keyClick(memo, Qt::Key_Return);
  QCOMPARE(memo->document()->blockCount(), 2);
  // A selection that the typing replaces makes room.
  memo->selectAll();
  QTest::keyClicks(memo, "73");
  QCOMPARE(memo->toPlainText(), QString("73"));
  frmInfo->hide();
}

QTEST_MAIN(TestFrmInfo)
// A screen reader reads the credits by the lines on the screen, and finds
// each character where it is drawn: a paragraph's first line below the
// previous paragraph's last (Qt's own interface puts every paragraph at the
// top), and nothing past the end.
void TestFrmInfo::creditsReadByScreenLine() {
  struct Read {
    bool answered = false;
    bool multi_line = false;
    QString first, second, second_paragraph;
    int first_end = -1, second_start = -1, second_paragraph_start = -1;
    QRect last_of_first, first_of_second, past_end;
  } read;
  const QStringList paragraphs = frmInfo->Memo1->toPlainText().split('\n');
  const int last_of_first = int(paragraphs[0].size()) - 1;
  const int first_of_second = last_of_first + 2;
  QVERIFY(korvane::testing::ShowMainWindow());
  {
    korvane::testing::ModalAnswerer answerer;
    answerer.SetAnswer([&](QWidget* modal) {
      read.answered = true;
      QAccessibleInterface* box = QAccessible::queryAccessibleInterface(frmInfo->Memo1);
      QAccessibleTextInterface* text = box->textInterface();
      if (text != nullptr) {
        read.multi_line = box->state().multiLine;
        int start = -1;
        read.first = text->textAtOffset(0, QAccessible::LineBoundary, &start, &read.first_end);
        int end = -1;
        read.second = text->textAfterOffset(0, QAccessible::LineBoundary, &read.second_start, &end);
        read.second_paragraph = text->textAtOffset(first_of_second, QAccessible::LineBoundary,
                                                   &read.second_paragraph_start, &end);
        read.last_of_first = text->characterRect(last_of_first);
        read.first_of_second = text->characterRect(first_of_second);
        read.past_end = text->characterRect(text->characterCount());
      }
      modal->close();
    });
    QTest::mouseClick(frmMain->Button4, Qt::LeftButton);
  }
  QVERIFY(read.answered);
  QVERIFY(read.multi_line);
  // The first line is the first paragraph's start, cut where it wraps.
  QVERIFY2(read.first_end > 0 && read.first_end < paragraphs[0].size(), qPrintable(read.first));
  QCOMPARE(read.first, paragraphs[0].left(read.first_end));
  QCOMPARE(read.second_start, read.first_end);
  QVERIFY2(paragraphs[0].mid(read.first_end).startsWith(read.second), qPrintable(read.second));
  QVERIFY2(read.second_paragraph.startsWith("Two more articles"),
           qPrintable(read.second_paragraph));
  QCOMPARE(read.second_paragraph_start, first_of_second);
  QVERIFY(read.first_of_second.top() > read.last_of_first.top());
  QVERIFY(read.past_end.isEmpty());
}

#include "test_frmInfo.moc"
