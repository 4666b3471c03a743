// Texts of any length in the fields and the message boxes: a field in long
// mode against QLineEdit itself, inserts that make a text long, the error
// dialog and the notice box on a 1280 x 1024 screen, and the main window
// with a megabyte in a field. Run on the offscreen platform with
// tests/screen1280x1024.json as its screen (CTest does).
#include <QAbstractEventDispatcher>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>
#include <cstring>
#include <memory>

#include "numeric/checked.h"
#include "u_frmMain.h"
#include "ui/dialogs/dialogs.h"
#include "ui/dialogs/messageview.h"
#include "ui/longedit/cursorrest.h"
#include "ui/longedit/longedit.h"
#include "windowtest.h"

using korvane::TLongLineEdit;
using korvane::testing::ModalAnswerer;

namespace {

// A number-like text of n characters.
QString Digits(qsizetype n) {
  QString s(n, u'1');
  for (qsizetype i = 0; i < n; i += 7) s[i] = QChar(u'0' + static_cast<int>(i % 10));
  return s;
}

QString State(const QLineEdit& e) {
  const QString text = e.text();
  return QStringLiteral("text %1 cursor %2 selection %3+%4")
      .arg(text.size() <= 100 ? '"' + text + '"' : QString("of %1 characters").arg(text.size()))
      .arg(e.cursorPosition())
      .arg(e.selectionStart())
      .arg(e.selectionLength());
}

// Presses a script of keys: "L R Home End BS Del" with prefixes "S-", "C-",
// "CS-" for Shift and Ctrl, the platform's own keys for "undo redo copy cut
// paste all", and "t:abc" typing a, b, c.
void Press(QLineEdit& edit, const QString& script) {
  static const QHash<QString, Qt::Key> keys = {{"L", Qt::Key_Left},       {"R", Qt::Key_Right},
                                               {"Home", Qt::Key_Home},    {"End", Qt::Key_End},
                                               {"BS", Qt::Key_Backspace}, {"Del", Qt::Key_Delete}};
  static const QHash<QString, QKeySequence::StandardKey> standard = {
      {"undo", QKeySequence::Undo},   {"redo", QKeySequence::Redo},
      {"copy", QKeySequence::Copy},   {"cut", QKeySequence::Cut},
      {"paste", QKeySequence::Paste}, {"all", QKeySequence::SelectAll}};
  for (const QString& word : script.split(u' ', Qt::SkipEmptyParts)) {
    if (word.startsWith(QLatin1String("t:"))) {
      for (const QChar c : word.mid(2)) QTest::keyClick(&edit, c.toLatin1());
    } else if (standard.contains(word)) {
      QTest::keySequence(&edit, QKeySequence::keyBindings(standard[word]).value(0));
    } else {
      const qsizetype dash = word.indexOf(u'-');
      const QString prefix = dash > 0 ? word.left(dash) : QString();
      Qt::KeyboardModifiers modifiers;
      if (prefix.contains(u'C')) modifiers |= Qt::ControlModifier;
      if (prefix.contains(u'S')) modifiers |= Qt::ShiftModifier;
      QVERIFY2(keys.contains(word.mid(dash + 1)), qPrintable(word));
      QTest::keyClick(&edit, keys[word.mid(dash + 1)], modifiers);
    }
  }
}

// A QLineEdit and a field in long mode at any length, side by side.
struct Pair {
  explicit Pair(int width = 200) {
    native = new QLineEdit(&window);
    fast = new TLongLineEdit(&window);
    fast->SetModeThresholds(-1, -1);
    native->setGeometry(0, 0, width, 28);
    fast->setGeometry(0, 40, width, 28);
    window.resize(width, 70);
  }
  QList<QLineEdit*> Both() const { return {native, fast}; }
  QWidget window;
  QLineEdit* native;
  TLongLineEdit* fast;
};

// Opens the field's context menu, triggers the action with this caption
// (QLineEdit's own), and closes the menu.
bool TriggerMenuAction(QLineEdit& edit, const char* caption) {
  QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                          edit.mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(&edit, &event);
  auto* menu = edit.findChild<QMenu*>();
  if (menu == nullptr) return false;
  bool found = false;
  for (QAction* action : menu->actions()) {
    if (action->text().section(u'\t', 0, 0) == QLineEdit::tr(caption) && action->isEnabled()) {
      action->trigger();
      found = true;
    }
  }
  delete menu;
  return found;
}

// What the error dialog or the notice box showed, read while it was open.
struct SeenBox {
  QRect screen, frame, ok, head;
  QString text, head_text, view_text;
  QStringList buttons;
  bool own_label_hidden = false;
  bool has_view = false;
  // Where the head's first line draws its first and its last character.
  std::optional<std::pair<qreal, qreal>> first_line_ends;
};

SeenBox ShowAndRead(const std::function<void()>& show) {
  SeenBox seen;
  ModalAnswerer answerer;
  answerer.SetAnswer([&seen](QWidget* modal) {
    auto* box = qobject_cast<korvane::TMessageBox*>(modal);
    QVERIFY(box != nullptr);
    auto* ok = box->findChild<QPushButton*>("OK");
    auto* head = box->findChild<QLabel*>("MessageHead");
    QVERIFY(ok != nullptr && head != nullptr);
    seen.screen = box->screen()->availableGeometry();
    seen.frame = box->frameGeometry();
    seen.ok = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
    seen.head = QRect(head->mapToGlobal(QPoint(0, 0)), head->size());
    seen.text = box->text();
    seen.head_text = head->text();
    if (const auto* document = head->findChild<QTextDocument*>()) {
      const QTextBlock block = document->begin();
      const QTextLayout* layout = block.layout();
      if (layout != nullptr && layout->lineCount() > 0) {
        const QTextLine line = layout->lineAt(0);
        const int last = line.textStart() + line.textLength() - 1;
        seen.first_line_ends = {line.cursorToX(line.textStart()), line.cursorToX(last)};
      }
    }
    for (QAbstractButton* b : box->buttons()) {
      seen.buttons << QString("%1 %2 %3").arg(b->objectName(), b->text()).arg(box->buttonRole(b));
    }
    // No label lays the whole text out.
    const QList<QLabel*> labels = box->findChildren<QLabel*>();
    seen.own_label_hidden = std::none_of(labels.begin(), labels.end(), [box](const QLabel* label) {
      return label->isVisible() && label->text() == box->text();
    });
    if (auto* view = box->findChild<QPlainTextEdit*>("MessageText")) {
      seen.has_view = true;
      seen.view_text = view->toPlainText();
    }
    ok->click();
  });
  show();
  return seen;
}

QString InvalidFloat(const QString& text) { return '"' + text + "\" is an invalid float"; }

}  // namespace

class TestLongInput : public korvane::testing::GuiTestCase {
  Q_OBJECT

 protected:
  // A test may have shortened the cursor's time to rest.
  QString TearDownTest() override {
    korvane::SetCursorRestDelay(korvane::kCursorRestMs);
    return {};
  }

 private slots:
  // The field in long mode against QLineEdit.
  void keysMatchQLineEdit_data();
  void keysMatchQLineEdit();
  void mouseMatchesQLineEdit_data();
  void mouseMatchesQLineEdit();
  void contextMenuMatchesQLineEdit_data();
  void contextMenuMatchesQLineEdit();
  void everyKeyMatchesQLineEdit_data();
  void everyKeyMatchesQLineEdit();
  void cursorRectangleMatchesQLineEdit_data();
  void cursorRectangleMatchesQLineEdit();
  void pasteOrDropOfNoTextIsHarmless_data();
  void pasteOrDropOfNoTextIsHarmless();
  // Long mode itself.
  void modeFollowsLength();
  void textStaysExact();
  void bigInsertIsOneStepOfLongMode_data();
  void bigInsertIsOneStepOfLongMode();
  void undoReachesAnEarlierLongMode();
  void inputMethodSeesTextNearCursor();
  void cursorRectangleBeforeFirstPaint();
  void cursorsRestWhenIdle_data();
  void cursorsRestWhenIdle();
  // The message boxes.
  void boxStaysOnScreen_data();
  void boxStaysOnScreen();
  void userTextIsIsolated_data();
  void userTextIsIsolated();
  void messageReadsLeftToRight_data();
  void messageReadsLeftToRight();
  // The main window.
  void megabyteInMainWindow();
};

// --- The field in long mode against QLineEdit --------------------------------------

void TestLongInput::keysMatchQLineEdit_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("cursor");
  QTest::addColumn<QString>("script");

  const auto row = [](const char* tag, const QString& text, int cursor, const QString& script) {
    QTest::newRow(tag) << text << cursor << script;
  };
  const QString long_text = "7.1 MHz, 14.2 MHz and 21.3 MHz on one wire, fed at 50 Ohm";
  row("arrows", "hello world", 5, "L L R Home R End L");
  row("shift_arrows_grow_and_shrink", "hello world", 3, "S-R S-R S-L S-L S-L");
  row("arrows_on_a_selection", "hello world", 2, "S-R S-R R S-L S-L L");
  row("words_and_separators", "ab, cd;ef  gh..", 0, "C-R C-R C-R C-R C-R C-L C-L C-L C-L");
  row("select_words", "3.7 MHz, 14.2", 0, "CS-R CS-R CS-L C-R CS-R");
  row("shift_home_and_end", "hello world", 4, "S-End S-Home S-Home");
  row("backspace_and_delete", "hello world", 5, "BS BS Del Del Home Del End BS");
  row("word_deletion", "one two three", 7, "C-BS C-Del C-BS");
  row("surrogate_pair",
      QString::fromUtf8("a\xF0\x9F\x98\x80"
                        "b"),
      0, "R R L BS End BS BS");
  row("combining_mark",
      QString::fromUtf8("e\xCC\x81"
                        "f"),
      0, "R R L Del");
  row("line_break_shown_as_a_space", "1\r\n2 3", 0, "C-R C-R R R");
  row("typing_over_a_selection", "hello world", 0, "S-R S-R t:xy End t:z");
  row("copy_and_paste", "12.5", 1, "all copy End paste paste");
  row("cut_and_paste", "abcdef", 1, "S-R S-R cut End paste");
  row("undo_a_run_of_typing", "7.1", 3, "t:23 undo");
  row("undo_a_run_of_backspaces", "7.12345", 7, "BS BS BS undo");
  row("undo_stops_at_a_move", "7.1", 3, "t:9 Home t:0 undo undo");
  row("undo_typing_over_a_selection", "hello", 1, "S-R S-R t:ab undo");
  row("undo_a_cut_and_the_typing_after_it", "hello", 1, "S-R S-R cut t:x undo");
  row("undo_a_deleted_selection_and_backspaces", "hello world", 6, "S-End BS BS BS undo");
  row("undo_a_paste", "1", 1, "S-Home copy End paste paste undo");
  row("redo", "7.1", 3, "t:23 BS undo undo redo");
  row("scrolled_text", long_text, 0, "End C-L C-L S-Home Home R R");
  // Word deletion on a selection extends it from the cursor to the word stop.
  row("ctrl_delete_on_a_selection", "abc def ghi", 4, "S-R S-R S-R C-Del");
  row("ctrl_delete_on_a_selection_cursor_at_its_start", "abc def ghi", 7, "S-L S-L S-L C-Del");
  row("ctrl_backspace_on_a_selection", "abc def ghi", 4, "S-R S-R S-R C-BS");
  row("ctrl_backspace_on_a_selection_cursor_at_its_start", "abc def ghi", 7, "S-L S-L S-L C-BS");
  row("ctrl_backspace_on_part_of_a_word", "abc def ghi", 5, "S-R S-R C-BS");
  row("ctrl_delete_on_a_selection_across_words", "abc def ghi", 2, "S-R S-R S-R C-Del");
}

void TestLongInput::keysMatchQLineEdit() {
  QFETCH(QString, text);
  QFETCH(int, cursor);
  QFETCH(QString, script);
  Pair pair;
  pair.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&pair.window));
  for (QLineEdit* e : pair.Both()) {
    e->setText(text);
    e->setCursorPosition(cursor);
  }
  QVERIFY(pair.fast->IsLongMode());
  // One key at a time on each; the clipboard is shared, so each side copies
  // before it pastes.
  int step = 0;
  for (const QString& key : script.split(u' ')) {
    Press(*pair.native, key);
    Press(*pair.fast, key);
    QVERIFY2(State(*pair.fast) == State(*pair.native),
             qPrintable(QString("after key %1 (%2): %3, want %4")
                            .arg(step)
                            .arg(key, State(*pair.fast), State(*pair.native))));
    ++step;
  }
}

void TestLongInput::mouseMatchesQLineEdit_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("cursor");      // before the click; -1: the end
  QTest::addColumn<QString>("keys");    // pressed after the first paint
  QTest::addColumn<QString>("clicks");  // "click", "shift", "double", "triple"
  QTest::addColumn<int>("x");

  const auto row = [](const char* tag, const QString& text, int cursor, const QString& keys,
                      const QString& clicks,
                      int x) { QTest::newRow(tag) << text << cursor << keys << clicks << x; };
  const QString words = "14.2 MHz and 7.1 MHz";
  const QString scrolled = "3.5 3.6 3.7 3.8 3.9 4.0 7.0 7.1 7.2 14.0 14.1 14.2 14.3 21.0";
  const QString longer = scrolled.repeated(80).left(5000);
  for (const int x : {1, 9, 33, 60, 150, 195}) {
    QTest::addRow("click_at_%d", x) << words << 0 << "" << QString("click") << x;
    QTest::addRow("double_click_at_%d", x) << words << 0 << "" << QString("double") << x;
    QTest::addRow("click_at_%d_scrolled_to_the_end", x)
        << scrolled << -1 << "" << QString("click") << x;
    // The end stays at the right edge as the text gets shorter.
    QTest::addRow("click_at_%d_after_deleting_at_the_end", x)
        << scrolled << -1 << "BS BS BS BS BS BS" << QString("click") << x;
    QTest::addRow("click_at_%d_after_moving_left", x)
        << scrolled << -1 << QString("C-L ").repeated(30) << QString("click") << x;
    // Longer than a slice (2,048 characters) the field lays out a piece of
    // the text from a whole pixel, where QLineEdit has it at a fraction:
    // the characters stand up to a pixel apart, so a click on the edge
    // between two may take the other one.
    QTest::addRow("click_at_%d_5_000_characters_cursor_in_the_middle", x)
        << longer << 2500 << "" << QString("click") << x;
    QTest::addRow("click_at_%d_5_000_characters_cursor_at_the_end", x)
        << longer << -1 << "" << QString("click") << x;
    QTest::addRow("click_at_%d_5_000_characters_moved_past_the_first_slice", x)
        << longer << 2040 << QString("R ").repeated(12) << QString("click") << x;
  }
  row("shift_click_extends", words, 3, "", "shift", 100);
  row("triple_click_selects_all", words, 0, "", "triple", 50);
  row("double_click_scrolled", scrolled, -1, "", "double", 120);
}

void TestLongInput::mouseMatchesQLineEdit() {
  QFETCH(QString, text);
  QFETCH(int, cursor);
  QFETCH(QString, keys);
  QFETCH(QString, clicks);
  QFETCH(int, x);
  Pair pair;
  for (QLineEdit* e : pair.Both()) {
    e->setText(text);
    if (cursor >= 0) e->setCursorPosition(cursor);
  }
  pair.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&pair.window));
  QString state[2];
  int at_cursor[2] = {};
  int side = 0;
  // Each is read before the other takes the focus, which deselects it.
  for (QLineEdit* e : pair.Both()) {
    Press(*e, keys);
    e->repaint();  // QLineEdit scrolls when it paints
    const QPoint at(x, 14);
    if (clicks == "shift") {
      QTest::mouseClick(e, Qt::LeftButton, Qt::ShiftModifier, at);
    } else if (clicks == "click") {
      QTest::mouseClick(e, Qt::LeftButton, {}, at);
    } else {
      QTest::mouseDClick(e, Qt::LeftButton, {}, at);
      if (clicks == "triple") QTest::mouseClick(e, Qt::LeftButton, {}, at);
    }
    at_cursor[side] = e->cursorPosition();
    state[side++] = State(*e);
  }
  if (text.size() <= 2048) {
    QCOMPARE(state[1], state[0]);
  } else {
    QVERIFY2(qAbs(at_cursor[1] - at_cursor[0]) <= 1, qPrintable(state[1] + ", want " + state[0]));
  }
}

void TestLongInput::contextMenuMatchesQLineEdit_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("cursor");
  QTest::addColumn<QString>("script");
  QTest::addColumn<QString>("action");

  const auto row = [](const char* tag, const QString& text, int cursor, const QString& script,
                      const QString& action) {
    QTest::newRow(tag) << text << cursor << script << action;
  };
  row("copy", "14.2 MHz", 0, "S-R S-R S-R", "&Copy");
  row("cut", "14.2 MHz", 0, "S-R S-R S-R", "Cu&t");
  row("paste", "14.2 MHz", 2, "", "&Paste");
  row("delete", "14.2 MHz", 8, "S-L S-L S-L", "Delete");
  row("undo", "14.2", 4, "t:56", "&Undo");
  row("select_all", "14.2 MHz", 3, "", "Select All");
}

void TestLongInput::contextMenuMatchesQLineEdit() {
  QFETCH(QString, text);
  QFETCH(int, cursor);
  QFETCH(QString, script);
  QFETCH(QString, action);
  Pair pair;
  QString seen[2];
  int side = 0;
  for (QLineEdit* e : pair.Both()) {
    QGuiApplication::clipboard()->setText("7.1");
    e->setText(text);
    e->setCursorPosition(cursor);
    Press(*e, script);
    QVERIFY(TriggerMenuAction(*e, action.toLatin1().constData()));
    seen[side++] = State(*e) + " clipboard " + QGuiApplication::clipboard()->text();
  }
  QCOMPARE(seen[1], seen[0]);
}

// Every key with every modifier, from a cursor inside a word, a selection
// with the cursor at its end and one with the cursor at its start: the
// field in long mode ends as QLineEdit does, clipboard included.
void TestLongInput::everyKeyMatchesQLineEdit_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  const QList<QPair<const char*, Qt::Key>> keys = {{"left", Qt::Key_Left},
                                                   {"right", Qt::Key_Right},
                                                   {"up", Qt::Key_Up},
                                                   {"down", Qt::Key_Down},
                                                   {"home", Qt::Key_Home},
                                                   {"end", Qt::Key_End},
                                                   {"page_up", Qt::Key_PageUp},
                                                   {"page_down", Qt::Key_PageDown},
                                                   {"backspace", Qt::Key_Backspace},
                                                   {"delete", Qt::Key_Delete},
                                                   {"insert", Qt::Key_Insert},
                                                   {"a", Qt::Key_A},
                                                   {"b", Qt::Key_B},
                                                   {"c", Qt::Key_C},
                                                   {"d", Qt::Key_D},
                                                   {"e", Qt::Key_E},
                                                   {"f", Qt::Key_F},
                                                   {"h", Qt::Key_H},
                                                   {"k", Qt::Key_K},
                                                   {"u", Qt::Key_U},
                                                   {"v", Qt::Key_V},
                                                   {"w", Qt::Key_W},
                                                   {"x", Qt::Key_X},
                                                   {"y", Qt::Key_Y},
                                                   {"z", Qt::Key_Z},
                                                   {"digit", Qt::Key_7},
                                                   {"space", Qt::Key_Space},
                                                   {"period", Qt::Key_Period},
                                                   {"comma", Qt::Key_Comma}};
  const QList<QPair<const char*, Qt::KeyboardModifiers>> modifiers = {
      {"", Qt::NoModifier},
      {"shift_", Qt::ShiftModifier},
      {"ctrl_", Qt::ControlModifier},
      {"ctrl_shift_", Qt::ControlModifier | Qt::ShiftModifier},
      {"alt_", Qt::AltModifier},
      {"meta_", Qt::MetaModifier},
      {"ctrl_alt_", Qt::ControlModifier | Qt::AltModifier}};
  for (const auto& [modifier_name, modifier] : modifiers) {
    for (const auto& [key_name, key] : keys) {
      QTest::addRow("%s%s", modifier_name, key_name) << int(key) << int(modifier.toInt());
    }
  }
}

void TestLongInput::everyKeyMatchesQLineEdit() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  const struct {
    const char* name;
    int anchor, cursor;
  } starts[] = {{"cursor in a word", 5, 5},
                {"selection, cursor at its end", 4, 7},
                {"selection, cursor at its start", 7, 4}};
  Pair pair;
  for (const auto& start : starts) {
    QString seen[2];
    int side = 0;
    for (QLineEdit* e : pair.Both()) {
      QGuiApplication::clipboard()->setText("7.1");
      e->setText("abc def ghi");
      e->setSelection(start.anchor, start.cursor - start.anchor);
      QTest::keyClick(e, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
      seen[side++] = State(*e) + " clipboard " + QGuiApplication::clipboard()->text();
    }
    QVERIFY2(seen[1] == seen[0],
             qPrintable(QString("from %1: %2, want %3").arg(start.name, seen[1], seen[0])));
  }
}

// Where the cursor is for an input method: the field in long mode places it
// by copies of QLineEdit's private margins (2 px across, 1 px up or down)
// and of its cursor rectangle (5 px before the cursor, 9 more than its
// width); a change of any of them in Qt shows here.
void TestLongInput::cursorRectangleMatchesQLineEdit_data() {
  QTest::addColumn<int>("alignment");
  QTest::addColumn<int>("height");
  QTest::addColumn<int>("cursor");
  const QList<QPair<const char*, Qt::Alignment>> alignments = {
      {"left", Qt::AlignLeft | Qt::AlignVCenter},
      {"right", Qt::AlignRight | Qt::AlignVCenter},
      {"centre", Qt::AlignHCenter | Qt::AlignVCenter},
      {"top", Qt::AlignLeft | Qt::AlignTop},
      {"bottom", Qt::AlignLeft | Qt::AlignBottom}};
  for (const auto& [name, alignment] : alignments) {
    for (const int height : {28, 45}) {
      for (const int cursor : {0, 4, 8}) {
        QTest::addRow("%s_height_%d_cursor_%d", name, height, cursor)
            << int(alignment.toInt()) << height << cursor;
      }
    }
  }
}

void TestLongInput::cursorRectangleMatchesQLineEdit() {
  QFETCH(int, alignment);
  QFETCH(int, height);
  QFETCH(int, cursor);
  Pair pair;
  QRect rect[2];
  int side = 0;
  for (QLineEdit* e : pair.Both()) {
    e->resize(e->width(), height);
    e->setAlignment(Qt::Alignment(alignment));
    e->setText("14.2 MHz");
    e->setCursorPosition(cursor);
  }
  QVERIFY(pair.fast->IsLongMode());
  pair.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&pair.window));
  for (QLineEdit* e : pair.Both()) {
    e->repaint();  // where the text stands follows from the last paint
    rect[side++] = e->inputMethodQuery(Qt::ImCursorRectangle).toRect();
  }
  QCOMPARE(rect[1], rect[0]);
}

// A paste or a drop of data without text (a cleared clipboard, an image,
// a file list, HTML only, an empty text) into a field in either mode or a
// combo box's edit does what it does in QLineEdit, which inserts nothing;
// a drop whose data is gone is refused.
void TestLongInput::pasteOrDropOfNoTextIsHarmless_data() {
  QTest::addColumn<QString>("data");
  QTest::addColumn<QString>("how");
  for (const char* data : {"cleared", "empty", "image", "file_list", "html", "empty_text"}) {
    for (const char* how : {"paste_key", "shift_insert", "menu_paste", "drop"}) {
      if (std::strcmp(data, "cleared") == 0 && std::strcmp(how, "drop") == 0) continue;
      QTest::addRow("%s_%s", data, how) << data << how;
    }
  }
  QTest::newRow("no_data_drop") << QString("none") << "drop";
}

void TestLongInput::pasteOrDropOfNoTextIsHarmless() {
  QFETCH(QString, data);
  QFETCH(QString, how);
  auto make = [&data]() -> QMimeData* {
    if (data == "cleared" || data == "none") return nullptr;
    auto* mime = new QMimeData;
    if (data == "image") {
      QImage image(4, 4, QImage::Format_RGB32);
      image.fill(Qt::red);
      mime->setImageData(image);
    } else if (data == "file_list") {
      mime->setUrls({QUrl::fromLocalFile("/tmp/dipole.txt")});
    } else if (data == "html") {
      mime->setHtml("<b>7.1</b>");
    } else if (data == "empty_text") {
      mime->setText("");
    }
    return mime;
  };
  Pair pair;
  auto* normal = new TLongLineEdit(&pair.window);  // in normal mode
  auto* box = new QComboBox(&pair.window);
  box->setEditable(true);
  box->setLineEdit(new TLongLineEdit(box));
  pair.window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&pair.window));
  QList<QLineEdit*> fields = {pair.fast, normal, box->lineEdit()};
  if (data != "none") fields.prepend(pair.native);  // QLineEdit reads a drop's data unchecked
  for (const bool selection : {false, true}) {
    QString want;
    for (QLineEdit* e : fields) {
      e->setText("7.1 MHz");
      e->setCursorPosition(3);
      if (selection) e->setSelection(4, 3);
      if (how == "drop") {
        const std::unique_ptr<QMimeData> mime(make());
        const QPoint point(e->width() - 3, e->height() / 2);  // after the text
        QDragEnterEvent enter(point, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
        QApplication::sendEvent(e, &enter);
        QDropEvent drop(point, Qt::CopyAction, mime.get(), Qt::LeftButton, {});
        QApplication::sendEvent(e, &drop);
      } else {
        if (QMimeData* mime = make()) {
          QGuiApplication::clipboard()->setMimeData(mime);
        } else {
          QGuiApplication::clipboard()->clear();
        }
        if (how == "paste_key") {
          Press(*e, "paste");
        } else if (how == "shift_insert") {
          QTest::keyClick(e, Qt::Key_Insert, Qt::ShiftModifier);
        } else {
          TriggerMenuAction(*e, "&Paste");  // disabled where there is no text
        }
      }
      const QString state = State(*e);
      if (want.isEmpty()) want = state;
      QVERIFY2(
          state == want,
          qPrintable(QString("%1 (selection %2): %3, want %4")
                         .arg(e == pair.native ? "native" : e->parent()->metaObject()->className())
                         .arg(selection)
                         .arg(state, want)));
    }
    if (data == "none")
      QCOMPARE(want, selection ? "text \"7.1 MHz\" cursor 7 selection 4+3"
                               : "text \"7.1 MHz\" cursor 3 selection -1+0");
  }
}

// --- Long mode itself --------------------------------------------------------------------

void TestLongInput::modeFollowsLength() {
  TLongLineEdit edit;
  QVERIFY(!edit.IsLongMode());
  edit.SetModeThresholds(100, 50);
  edit.setText(Digits(101));
  QVERIFY(edit.IsLongMode());
  QCOMPARE(edit.echoMode(), QLineEdit::NoEcho);
  QCOMPARE(edit.inputMethodHints(), Qt::ImhNone);  // the text is not secret
  edit.setText(Digits(60));
  QVERIFY(edit.IsLongMode());  // between the thresholds the mode stays
  edit.setText(Digits(49));
  QVERIFY(!edit.IsLongMode());
  QCOMPARE(edit.echoMode(), QLineEdit::Normal);
  {
    const QSignalBlocker block(&edit);  // the text can come in without a signal
    edit.setText(Digits(200));
  }
  edit.show();
  QVERIFY(QTest::qWaitForWindowExposed(&edit));
  QVERIFY(edit.IsLongMode());
  edit.AssignText("7.1");
  QVERIFY(!edit.IsLongMode());
  QCOMPARE(edit.text(), "7.1");
}

void TestLongInput::textStaysExact() {
  QString text = Digits(300'000);
  text[5] = QChar(0x202E);   // right-to-left override
  text[9] = u'\n';           // shown as a space, kept in the text
  text[12] = QChar(0xD83D);  // a surrogate pair
  text[13] = QChar(0xDE00);
  text[20] = QChar(0);
  TLongLineEdit edit;
  QSignalSpy changes(&edit, &QLineEdit::textChanged);
  edit.AssignText(text);
  QVERIFY(edit.IsLongMode());
  QCOMPARE(edit.text(), text);
  QCOMPARE(changes.size(), 1);
  edit.setCursorPosition(10);
  QTest::keyClick(&edit, Qt::Key_5);
  text.insert(10, u'5');
  QCOMPARE(edit.text(), text);
  QCOMPARE(edit.cursorPosition(), 11);
  QCOMPARE(changes.size(), 2);
  QCOMPARE(changes.last().value(0).toString(), text);
  QTest::keyClick(&edit, Qt::Key_End);
  QTest::keyClick(&edit, Qt::Key_Backspace);
  text.chop(1);
  QCOMPARE(edit.text(), text);
}

// Whether QLineEdit ever held a long text in its own display, which lays
// all of it out: seen at every event the field gets.
class LaidOutWhole : public QObject {
 public:
  explicit LaidOutWhole(QLineEdit& edit) : edit_(edit) { edit.installEventFilter(this); }
  bool Seen() const { return seen_; }

 protected:
  bool eventFilter(QObject*, QEvent*) override {
    if (edit_.echoMode() == QLineEdit::Normal && edit_.text().size() > 20'000) seen_ = true;
    return false;
  }

 private:
  QLineEdit& edit_;
  bool seen_ = false;
};

// An insert that makes the text long goes in as one step of long mode's own
// history: undone at once, and without QLineEdit's layout or its history of
// 20 bytes a character. A focused field also answers the input method's
// queries while the mode changes.
void TestLongInput::bigInsertIsOneStepOfLongMode_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<bool>("focused");
  for (const char* how : {"paste key", "menu paste", "drop", "input method"}) {
    const QByteArray tag = QByteArray(how).replace(' ', '_');
    QTest::newRow(tag.constData()) << how << false;
    QTest::addRow("%s_focused", tag.constData()) << how << true;
  }
}

void TestLongInput::bigInsertIsOneStepOfLongMode() {
  QFETCH(QString, how);
  QFETCH(bool, focused);
  const QString big = Digits(30'000);
  TLongLineEdit edit;
  edit.setText("7.1");
  edit.setCursorPosition(1);
  edit.setGeometry(0, 0, 200, 28);
  if (focused) {
    edit.show();
    QVERIFY(QTest::qWaitForWindowActive(&edit));
    edit.setFocus();
    KORVANE_TRY_VERIFY(edit.hasFocus());
  }
  const LaidOutWhole laid_out(edit);
  int at = 1;  // where the text goes in
  if (how == "paste key") {
    QGuiApplication::clipboard()->setText(big);
    Press(edit, "paste");
  } else if (how == "menu paste") {
    QGuiApplication::clipboard()->setText(big);
    QVERIFY(TriggerMenuAction(edit, "&Paste"));
  } else if (how == "drop") {
    // Entering the field, the drag puts the cursor where the text goes in.
    QMimeData data;
    data.setText(big);
    const QPoint point(edit.width() / 2, edit.height() / 2);
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&edit, &enter);
    QVERIFY(enter.isAccepted());
    at = edit.cursorPosition();
    QDropEvent drop(point, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(&edit, &drop);
  } else {
    QInputMethodEvent commit;
    commit.setCommitString(big);
    QApplication::sendEvent(&edit, &commit);
  }
  QVERIFY(edit.IsLongMode());
  QVERIFY(!laid_out.Seen());
  QCOMPARE(edit.text(), QString("7.1").insert(at, big));
  QCOMPARE(edit.cursorPosition(), at + big.size());
  Press(edit, "undo");
  QCOMPARE(edit.text(), "7.1");
  QVERIFY(!edit.IsLongMode());
}

// Steps made in long mode stay reachable from normal mode once QLineEdit's
// own history is used up, and the other way round.
void TestLongInput::undoReachesAnEarlierLongMode() {
  TLongLineEdit edit;
  edit.SetModeThresholds(100, 50);
  edit.setText("7.1");
  edit.end(false);
  QGuiApplication::clipboard()->setText(Digits(200));
  Press(edit, "paste");
  QVERIFY(edit.IsLongMode());
  Press(edit, "all BS");  // long mode ends
  QVERIFY(!edit.IsLongMode());
  Press(edit, "t:4");  // QLineEdit records this
  QCOMPARE(edit.text(), "4");
  Press(edit, "undo");
  QCOMPARE(edit.text(), "");
  Press(edit, "undo");
  QCOMPARE(edit.text(), "7.1" + Digits(200));
  QVERIFY(edit.IsLongMode());
  Press(edit, "undo");
  QCOMPARE(edit.text(), "7.1");
  Press(edit, "redo redo");
  QCOMPARE(edit.text(), "");
  // A text set by the program starts a new history.
  edit.setText("3.7");
  Press(edit, "undo");
  QCOMPARE(edit.text(), "3.7");
}

void TestLongInput::inputMethodSeesTextNearCursor() {
  const QString text = Digits(50'000);
  TLongLineEdit edit;
  edit.AssignText(text);
  edit.setSelection(25'000, 100);
  QInputMethodQueryEvent query(Qt::ImSurroundingText | Qt::ImCursorPosition | Qt::ImAnchorPosition);
  QApplication::sendEvent(&edit, &query);
  const QString around = query.value(Qt::ImSurroundingText).toString();
  const int cursor = query.value(Qt::ImCursorPosition).toInt();
  const int anchor = query.value(Qt::ImAnchorPosition).toInt();
  QVERIFY2(around.size() <= 1100, qPrintable(QString::number(around.size())));
  QCOMPARE(around.mid(cursor), text.mid(25'100, around.size() - cursor));
  QCOMPARE(around.left(cursor).right(100), text.mid(25'000, 100));
  QCOMPARE(cursor - anchor, 100);
}

// An input method or a screen reader may ask where the cursor is before the
// field has painted in long mode: nothing is laid out yet.
void TestLongInput::cursorRectangleBeforeFirstPaint() {
  TLongLineEdit edit;
  edit.resize(200, 30);
  edit.AssignText(Digits(50'000));
  edit.setCursorPosition(0);
  const QRect rect = edit.inputMethodQuery(Qt::ImCursorRectangle).toRect();
  QVERIFY2(
      edit.rect().intersects(rect),
      qPrintable(
          QString("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height())));
}

// The timers running in a widget tree: a blinking cursor is one.
int RunningTimers(QObject& root) {
  const QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
  auto count = [dispatcher](QObject* o) {
    return static_cast<int>(dispatcher->registeredTimers(o).size());
  };
  int n = count(&root);
  for (QObject* o : root.findChildren<QObject*>()) n += count(o);
  return n;
}

// Every kind of text control stops blinking a while after the last input,
// with its cursor shown, and blinks again at the next key, click or focus
// change.
void TestLongInput::cursorsRestWhenIdle_data() {
  QTest::addColumn<QString>("control");
  QTest::addColumn<QString>("wake");
  for (const char* control : {"line_edit", "long_field", "combo_box", "plain_text_edit"}) {
    for (const char* wake : {"key", "click", "focus"}) {
      QTest::addRow("%s_%s", control, wake) << control << wake;
    }
  }
}

void TestLongInput::cursorsRestWhenIdle() {
  QFETCH(QString, control);
  QFETCH(QString, wake);
  QWidget window;
  window.resize(300, 200);
  QWidget* focused = nullptr;
  QWidget* clicked = nullptr;  // where the text is
  if (control == "line_edit") {
    focused = clicked = new QLineEdit("7.1", &window);
  } else if (control == "long_field") {
    auto* field = new TLongLineEdit(&window);
    field->AssignText(Digits(30'000));
    QVERIFY(field->IsLongMode());
    focused = clicked = field;
  } else if (control == "combo_box") {
    auto* box = new QComboBox(&window);
    box->setEditable(true);
    box->setLineEdit(new TLongLineEdit(box));
    box->addItems({"95", "97"});
    focused = box;
    clicked = box->lineEdit();
  } else {
    auto* memo = new QPlainTextEdit("Dipole\ncalculator", &window);
    focused = memo;
    clicked = memo->viewport();
  }
  auto* other = new QLineEdit(&window);
  other->move(0, 150);
  window.show();
  QVERIFY(QTest::qWaitForWindowActive(&window));
  focused->setFocus();
  KORVANE_TRY_VERIFY(focused->hasFocus());
  const QImage cursor_shown = focused->grab().toImage();
  korvane::SetCursorRestDelay(50);
  QVERIFY(RunningTimers(window) > 0);  // blinking
  KORVANE_TRY_VERIFY(korvane::CursorsResting());
  QCOMPARE(RunningTimers(window), 0);
  QCOMPARE(focused->grab().toImage(), cursor_shown);
  if (wake == "key") {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
  } else if (wake == "click") {
    QTest::mouseClick(clicked, Qt::LeftButton, {}, QPoint(5, 5));
  } else {
    other->setFocus();
    KORVANE_TRY_VERIFY(other->hasFocus());
  }
  QVERIFY(!korvane::CursorsResting());
  QVERIFY(RunningTimers(window) > 0);
}

// --- The message boxes ---------------------------------------------------------------

void TestLongInput::boxStaysOnScreen_data() {
  QTest::addColumn<bool>("error");  // the error dialog, or else the notice box
  QTest::addColumn<qsizetype>("length");
  QTest::addColumn<bool>("view");  // the scrollable view of the whole message
  QTest::newRow("error_12_digits") << true << qsizetype{12} << false;
  QTest::newRow("error_10_000_digits") << true << qsizetype{10'000} << true;
  QTest::newRow("error_1_mb") << true << qsizetype{1'000'000} << true;
  QTest::newRow("error_3_mb") << true << qsizetype{3'000'000} << true;
  QTest::newRow("notice_10_000_characters") << false << qsizetype{10'000} << true;
}

void TestLongInput::boxStaysOnScreen() {
  QFETCH(bool, error);
  QFETCH(qsizetype, length);
  QFETCH(bool, view);
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  QVERIFY2(screen.size() == QSize(1280, 1024),
           "run with QT_QPA_PLATFORM=offscreen:configfile=tests/screen1280x1024.json");
  const QString message = error ? InvalidFloat(Digits(length)) : Digits(length);
  const QString body =
      error ? QString::fromStdString(korvane::ErrorDialogText(message.toStdString())) : message;
  const SeenBox seen = ShowAndRead([&] {
    error ? korvane::ReportError(message.toStdString())
          : korvane::ShowNotice(message.toStdString());
  });
  const QString frame = QString("frame %1,%2 %3x%4")
                            .arg(seen.frame.x())
                            .arg(seen.frame.y())
                            .arg(seen.frame.width())
                            .arg(seen.frame.height());
  QVERIFY2(seen.screen.contains(seen.frame), qPrintable(frame));
  QVERIFY2((seen.frame.center() - seen.screen.center()).manhattanLength() <= 2, qPrintable(frame));
  QVERIFY(seen.screen.contains(seen.ok));
  QVERIFY(seen.screen.contains(seen.head));
  QCOMPARE(seen.text, body);  // exactly as built
  // Object name, caption, role (3: ActionRole).
  const QStringList buttons =
      error ? QStringList{"OK &OK 3", "Abort Abort 3"} : QStringList{"OK &OK 3"};
  QCOMPARE(seen.buttons, buttons);
  QVERIFY(seen.own_label_hidden);
  QCOMPARE(seen.has_view, view);
  const QString first = seen.head_text.section(u'\n', 0, 0);
  if (error) {
    QVERIFY(first.startsWith(QStringLiteral("\u200E\"\u2068") + Digits(10)));
    QVERIFY(first.endsWith(QStringLiteral("\u2069\" is an invalid float.")));
    QVERIFY(seen.head_text.endsWith("Press Abort to kill the program."));
  } else {
    QVERIFY(first.startsWith(Digits(10)));
  }
  if (!view) return;
  // The view holds the whole message, in lines of its own; beyond two
  // million characters its first and last million and, between them, a line
  // that says how many are left out.
  QString shown = seen.view_text;
  shown.remove(u'\u200E').remove(u'\u2068').remove(u'\u2069');
  const QString flat = QString(body).remove("\r\n");
  static const QRegularExpression left_out("\n\u2026 (\\d+) characters left out \u2026\n");
  const QRegularExpressionMatch cut = left_out.match(shown);
  if (length <= 2'000'000) {
    QVERIFY(!cut.hasMatch());
    QCOMPARE(shown.remove(u'\n'), flat);
    return;
  }
  QVERIFY(cut.hasMatch());
  const QString head = shown.left(cut.capturedStart()).remove(u'\n');
  const QString tail = shown.mid(cut.capturedEnd()).remove(u'\n');
  QVERIFY(flat.startsWith(head));
  QVERIFY(flat.endsWith(tail));
  QCOMPARE(head.size() + cut.captured(1).toLongLong() + tail.size(), flat.size());
  QVERIFY(head.size() >= 990'000 && tail.size() >= 990'000);
}

void TestLongInput::userTextIsIsolated_data() {
  QTest::addColumn<QString>("user");
  QTest::addColumn<QString>("shown");

  const auto row = [](const char* tag, const QString& user, const QString& shown) {
    QTest::newRow(tag) << user << shown;
  };
  row("right_to_left_override", "12\u202E34", "12\u202E34");
  row("pop_isolate_with_nothing_open", "1\u2069\u202E2", "1\uFFFD\u202E2");
  row("isolate_left_open", "\u20671", "\u20671\u2069");
  row("line_break_and_tab", "1\r\n2\t3", "1  2 3");
  row("double_quote", "1\"2", "1\"2");
}

void TestLongInput::userTextIsIsolated() {
  QFETCH(QString, user);
  QFETCH(QString, shown);
  const QString message = InvalidFloat(user);
  const SeenBox seen = ShowAndRead([&] { korvane::ReportError(message.toStdString()); });
  QCOMPARE(seen.text, QString::fromStdString(korvane::ErrorDialogText(message.toStdString())));
  QCOMPARE(seen.head_text.section(u'\n', 0, 0),
           "\u200E\"\u2068" + shown + QStringLiteral("\u2069\" is an invalid float."));
}

// Whatever the quoted text holds, the message around it reads left to
// right: the opening quote first, the full stop last.
void TestLongInput::messageReadsLeftToRight_data() {
  QTest::addColumn<QString>("user");

  const auto row = [](const char* tag, const QString& user) { QTest::newRow(tag) << user; };
  row("right_to_left_override", "\u202E5.31.7");
  row("right_to_left_embedding", "\u202B5.31.7");
  row("right_to_left_isolate", "\u20675.31.7");
  row("isolate_left_open_then_override", "\u2067\u202E5.3");
  row("hebrew_letter", "5.3\u05D01.7");
  row("arabic_letter_first", "\u06275.31.7");
  row("pop_isolate_then_hebrew", "\u2069\u05D0");
  row("every_bidi_control",
      "\u200E\u200F\u061C\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069\u05D01");
}

void TestLongInput::messageReadsLeftToRight() {
  QFETCH(QString, user);
  for (const qsizetype repeat : {1, 3000}) {  // a short message, and one with the view
    const QString message = InvalidFloat(user.repeated(repeat));
    const SeenBox seen = ShowAndRead([&] { korvane::ReportError(message.toStdString()); });
    QVERIFY2(seen.first_line_ends.has_value(), "the head lays out no first line");
    QVERIFY2(seen.first_line_ends->first < seen.first_line_ends->second,
             qPrintable(QStringLiteral("first at %1, last at %2")
                            .arg(seen.first_line_ends->first)
                            .arg(seen.first_line_ends->second)));
  }
}

// --- The main window -----------------------------------------------------------------

// A megabyte pasted into "Dipole at", whose every change runs the dipole
// calculation: the error dialog shows the exact text with OK on the
// screen, and the field takes the next keystroke.
void TestLongInput::megabyteInMainWindow() {
  const QString big = Digits(1'000'000);
  korvane::TfrmMain window;
  window.show();
  QVERIFY(QTest::qWaitForWindowExposed(&window));
  ModalAnswerer answerer;
  QList<bool> ok_on_screen;
  answerer.SetAnswer([&ok_on_screen](QWidget* modal) {
    auto* ok = modal->findChild<QPushButton*>("OK");
    QVERIFY(ok != nullptr);
    const QRect screen = modal->screen()->availableGeometry();
    ok_on_screen << screen.contains(QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size()));
    ok->click();
  });
  QGuiApplication::clipboard()->setText(big);
  window.leDipoleFrq->selectAll();
  Press(*window.leDipoleFrq, "paste");
  QVERIFY(window.leDipoleFrq->IsLongMode());
  QCOMPARE(window.leDipoleFrq->text(), big);
  QTest::keyClick(window.leDipoleFrq, Qt::Key_5);
  QCOMPARE(window.leDipoleFrq->text(), big + "5");
  QCOMPARE(answerer.Seen().size(), 2);
  QCOMPARE(answerer.Seen().last().text,
           QString::fromStdString(korvane::ErrorDialogText(InvalidFloat(big + "5").toStdString())));
  QCOMPARE(ok_on_screen, (QList<bool>{true, true}));
  // A field with no calculation behind it takes it as well.
  window.leFreq->setFocus();
  Press(*window.leFreq, "all paste t:5");
  QCOMPARE(window.leFreq->text(), big + "5");
  QCOMPARE(answerer.Seen().size(), 2);
}

QTEST_MAIN(TestLongInput)
#include "test_longinput.moc"
