#include "ui/longedit/longedit.h"

#include <QAction>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionFrame>
#include <algorithm>
#include <limits>
#include <optional>

#include "ui/longedit/cursorrest.h"
#include "ui/longedit/textstops.h"

namespace korvane {
namespace {

// Edits up to this size go through QLineEdit's insert() and del(), which
// record 20 bytes per character in its own history; larger ones replace
// the text.
constexpr qsizetype kNativeEditChars = 4096;
// Characters either side of the cursor that input methods get as the
// surrounding text, instead of all of it at every cursor move.
constexpr qsizetype kSurroundingChars = 512;
// QLineEditPrivate's margins between the contents rectangle and the line;
// with the cursor rectangle in RectAt() they are compared with a plain
// QLineEdit's by the long-input tests (cursorRectangleMatchesQLineEdit).
constexpr int kHorizontalMargin = 2;
constexpr int kVerticalMargin = 1;

int ToInt(qsizetype pos) { return static_cast<int>(pos); }

// Holds the field's mode for as long as it lives (see HoldingMode()).
class TModeHold {
 public:
  explicit TModeHold(int& held) : held_(held) { ++held_; }
  ~TModeHold() { --held_; }
  TModeHold(const TModeHold&) = delete;
  TModeHold& operator=(const TModeHold&) = delete;

 private:
  int& held_;
};

// Whether Right and Left on a selection only collapse it (the keyboard
// scheme of Linux desktops) or move on from the cursor (the Windows scheme,
// which the offscreen platform uses). The scheme is not public API, so a
// plain QLineEdit is asked, once.
bool ArrowCollapsesSelection() {
  static const bool collapses = [] {
    struct Probe : QLineEdit {
      using QLineEdit::keyPressEvent;
    } probe;
    probe.setText(QStringLiteral("ab"));
    probe.setSelection(0, 1);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    probe.keyPressEvent(&right);
    return probe.cursorPosition() == 1;
  }();
  return collapses;
}

// Whether Ctrl+Delete and Ctrl+Backspace extend a selection from the cursor
// to the word stop before they delete (Qt 6.4: "abc [def] ghi" gives
// "abc ghi") or delete the selection as it is (later Qt). A plain QLineEdit
// is asked, once.
bool WordDeletionExtendsSelection() {
  static const bool extends = [] {
    struct Probe : QLineEdit {
      using QLineEdit::keyPressEvent;
    } probe;
    probe.setText(QStringLiteral("abc def ghi"));
    probe.setSelection(4, 3);
    const QKeyCombination key = QKeySequence::keyBindings(QKeySequence::DeleteEndOfWord)
                                    .value(0, QKeySequence(Qt::CTRL | Qt::Key_Delete))[0];
    QKeyEvent press(QEvent::KeyPress, key.key(), key.keyboardModifiers());
    probe.keyPressEvent(&press);
    return probe.text() == QStringLiteral("abc ghi");
  }();
  return extends;
}

// The clipboard a paste key reads: Ctrl+Shift+Insert pastes the selection
// where a platform has one (X11), as in QLineEdit.
QClipboard::Mode PasteMode(const QKeyEvent& event) {
  const bool selection = event.key() == Qt::Key_Insert &&
                         event.modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) &&
                         QGuiApplication::clipboard()->supportsSelection();
  return selection ? QClipboard::Selection : QClipboard::Clipboard;
}

QString ClipboardText(QClipboard::Mode mode) { return QGuiApplication::clipboard()->text(mode); }

// The standard context menu's action of this object name, or null. Qt gives
// the line edit's actions names from 6.8 on (edit-undo, edit-cut, ...);
// before that the action is the one with this caption (QLineEdit's own
// translation of it, before the shortcut).
QAction* MenuAction(const QMenu& menu, QLatin1StringView name, const char* caption) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  Q_UNUSED(caption);
  for (QAction* action : menu.actions()) {
    if (action->objectName() == name) return action;
  }
#else
  Q_UNUSED(name);
  const QString wanted = QLineEdit::tr(caption);
  for (QAction* action : menu.actions()) {
    if (action->text().section(u'\t', 0, 0) == wanted) return action;
  }
#endif
  return nullptr;
}

}  // namespace

bool InsertsText(const QKeyEvent& event) {
  const QString text = event.text();
  if (text.isEmpty()) return false;
  const QChar c = text.front();
  if (c.category() == QChar::Other_Format) return true;
  const Qt::KeyboardModifiers modifiers = event.modifiers();
  if (modifiers == Qt::ControlModifier || modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
    return false;
  }
  return c.isPrint() || c.category() == QChar::Other_PrivateUse ||
         (c.isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate());
}

TLongLineEdit::TLongLineEdit(QWidget* parent) : QLineEdit(parent) {
  setMaxLength(std::numeric_limits<int>::max());  // no length limit
  // Connected first, so that the mode is right before any other slot runs.
  connect(this, &QLineEdit::textEdited, this, [this] { edited_ = true; });
  connect(this, &QLineEdit::textChanged, this, &TLongLineEdit::TextChanged);
  // Long mode blinks its own cursor, by the same flash time as QLineEdit's.
  RestCursorsWhenIdle();
  connect(QGuiApplication::styleHints(), &QStyleHints::cursorFlashTimeChanged, this, [this] {
    if (long_mode_ && hasFocus()) RestartBlink();
  });
}

template <typename Change>
void TLongLineEdit::HoldingMode(Change change) {
  {
    const TModeHold hold(mode_held_);
    change();
  }
  SetModeByLength();
}

void TLongLineEdit::AssignText(const QString& text) {
  HoldingMode([&] {
    if (!long_mode_ && text.size() > enter_above_) EnterLongMode();
    setText(text);
  });
}

void TLongLineEdit::SetModeThresholds(qsizetype enter_above, qsizetype leave_below) {
  enter_above_ = enter_above;
  leave_below_ = leave_below;
  SyncMode();
}

// --- The mode ------------------------------------------------------------------

bool TLongLineEdit::event(QEvent* event) {
  // Every handler starts in the right mode, also after a text was set while
  // the field's signals were blocked.
  SyncMode();
  return QLineEdit::event(event);
}

void TLongLineEdit::SyncMode() {
  if (mode_held_ == 0) SetModeByLength();
}

void TLongLineEdit::SetModeByLength() {
  const qsizetype size = text().size();
  if (!long_mode_ && size > enter_above_) {
    EnterLongMode();
  } else if (long_mode_ && size < leave_below_) {
    LeaveLongMode();
  }
}

bool TLongLineEdit::WouldBeLong(qsizetype inserted) const {
  return long_mode_ || text().size() - selectionLength() + inserted > enter_above_;
}

void TLongLineEdit::EnterLongMode() {
  if (long_mode_) return;
  {
    // The text may still be short: the insertion comes next.
    const TModeHold hold(mode_held_);
    long_mode_ = true;
    // NoEcho also tells input methods that the text is secret; it is not.
    const Qt::InputMethodHints hints = inputMethodHints();
    setEchoMode(QLineEdit::NoEcho);
    setInputMethodHints(hints);
    // In NoEcho QLineEdit's undo would clear the field; its steps are
    // dropped, long mode records its own. Steps of an earlier long mode
    // lie below QLineEdit's and no longer fit once those are gone.
    if (isUndoAvailable()) history_.Clear();
    ClearNativeHistory();
    slice_.Reset();
  }
  if (hasFocus()) RestartBlink();
  update();
}

void TLongLineEdit::LeaveLongMode() {
  if (!long_mode_) return;
  {
    const TModeHold hold(mode_held_);
    long_mode_ = false;
    const Qt::InputMethodHints hints = inputMethodHints();
    setEchoMode(QLineEdit::Normal);
    setInputMethodHints(hints);
    // QLineEdit records from here on; the steps of long mode stay in
    // history_, below QLineEdit's own.
    ClearNativeHistory();
  }
  blink_.stop();
  update();
}

void TLongLineEdit::ClearNativeHistory() {
  const qsizetype cursor = cursorPosition();
  const qsizetype anchor = Anchor();
  const bool modified = isModified();
  {
    const QSignalBlocker block(this);  // the text stays the same
    setText(text());                   // setText() empties QLineEdit's history
    setSelection(ToInt(anchor), ToInt(cursor - anchor));
    setModified(modified);
  }
}

void TLongLineEdit::TextChanged() {
  slice_.Invalidate();
  if (!applying_) {
    // A change that this class did not make. In long mode it may have been
    // anywhere, so no step recorded fits any more. In normal mode the older
    // steps still fit below QLineEdit's own history, unless setText()
    // emptied that (a change that is no edit, with no history left).
    const bool text_replaced = !edited_ && !isUndoAvailable() && !isRedoAvailable();
    if (long_mode_ || text_replaced) {
      history_.Clear();
    } else {
      history_.ClearRedo();
    }
  }
  edited_ = false;
  SetModeByLength();  // the new text is in: its length decides, held or not
}

// --- Editing in long mode ------------------------------------------------------

qsizetype TLongLineEdit::Anchor() const {
  if (!hasSelectedText()) return cursorPosition();
  return cursorPosition() == selectionStart() ? selectionEnd() : selectionStart();
}

void TLongLineEdit::Apply(qsizetype from, qsizetype count, const QString& text) {
  HoldingMode([&] { ApplyHeld(from, count, text); });
  // In normal mode QLineEdit recorded the step as well; history_ has it.
  if (!long_mode_) ClearNativeHistory();
}

void TLongLineEdit::ApplyHeld(qsizetype from, qsizetype count, const QString& text) {
  const qsizetype old_size = this->text().size();
  if (!long_mode_ && old_size - count + text.size() > enter_above_) EnterLongMode();
  applying_ = true;
  if (count + text.size() <= kNativeEditChars) {
    // QLineEdit's own way: its signals come as for a typed key.
    if (count > 0) {
      setSelection(ToInt(from), ToInt(count));
    } else {
      setCursorPosition(ToInt(from));
    }
    if (!text.isEmpty()) {
      insert(text);
    } else if (count > 0) {
      del();
    }
  } else {
    // In one piece, and with the signals in the order of an edit.
    const int old_cursor = cursorPosition();
    const bool had_selection = hasSelectedText();
    const int cursor = ToInt(from + text.size());
    {
      const QSignalBlocker block(this);
      QString next = this->text();
      next.replace(from, count, text);
      setText(next);
      setCursorPosition(cursor);
      setModified(true);
    }
    const QString now = this->text();
    emit textEdited(now);
    emit textChanged(now);
    if (had_selection) emit selectionChanged();
    if (old_cursor != cursor) emit cursorPositionChanged(old_cursor, cursor);
  }
  applying_ = false;
}

void TLongLineEdit::Replace(qsizetype from, qsizetype count, const QString& text,
                            TTextEdit::Kind kind) {
  if (isReadOnly()) return;
  TTextEdit edit;
  edit.pos = from;
  edit.removed = this->text().mid(from, count);
  edit.inserted = text;
  edit.kind = kind;
  edit.cursor_before = cursorPosition();
  edit.anchor_before = Anchor();
  Apply(from, count, text);
  history_.Record(std::move(edit));
}

void TLongLineEdit::ReplaceSelection(const QString& text, TTextEdit::Kind kind) {
  if (hasSelectedText()) {
    Replace(selectionStart(), selectionLength(), text, kind);
  } else if (!text.isEmpty()) {
    Replace(cursorPosition(), 0, text, kind);
  }
}

void TLongLineEdit::MoveTo(qsizetype pos, bool mark) {
  if (pos != cursorPosition()) history_.Separate();  // a move ends a run of typing
  if (mark) {
    const qsizetype anchor = Anchor();
    setSelection(ToInt(anchor), ToInt(pos - anchor));
  } else {
    setCursorPosition(ToInt(pos));  // deselects
  }
}

void TLongLineEdit::Undo() {
  if (isReadOnly() || !history_.CanUndo()) return;
  const TTextEdit edit = history_.TakeUndo();
  if (edit.pos + edit.inserted.size() > text().size()) {  // not this text's step
    history_.Clear();
    return;
  }
  Apply(edit.pos, edit.inserted.size(), edit.removed);
  setSelection(ToInt(edit.anchor_before), ToInt(edit.cursor_before - edit.anchor_before));
}

void TLongLineEdit::Redo() {
  if (isReadOnly() || !history_.CanRedo()) return;
  const TTextEdit edit = history_.TakeRedo();
  if (edit.pos + edit.removed.size() > text().size()) {
    history_.Clear();
    return;
  }
  Apply(edit.pos, edit.removed.size(), edit.inserted);
}

void TLongLineEdit::CopyTo(QClipboard::Mode mode) const {
  if (hasSelectedText()) QGuiApplication::clipboard()->setText(selectedText(), mode);
}

void TLongLineEdit::Cut() {
  if (isReadOnly() || !hasSelectedText()) return;
  CopyTo(QClipboard::Clipboard);
  RemoveSelection();
}

void TLongLineEdit::PasteLong(const QString& clip) {
  if (isReadOnly()) return;
  HoldingMode([&] {
    EnterLongMode();
    ReplaceSelection(clip, TTextEdit::Kind::kClosed);
  });
}

bool TLongLineEdit::HandleLongKey(QKeyEvent* event) {
  const bool editable = !isReadOnly();
  const bool ltr = layoutDirection() == Qt::LeftToRight;
  const qsizetype cursor = cursorPosition();
  const qsizetype size = text().size();
  // Each stop is found before the edit it leads to, so that no copy of the
  // text lives on while QLineEdit changes it (a change would copy it all).
  auto next_char = [&] { return NextCharStop(text(), cursor); };
  auto previous_char = [&] { return PreviousCharStop(text(), cursor); };
  auto next_word = [&] { return NextWordStop(text(), cursor); };
  auto previous_word = [&] { return PreviousWordStop(text(), cursor); };
  auto right_char = [&] { return ltr ? next_char() : previous_char(); };
  auto left_char = [&] { return ltr ? previous_char() : next_char(); };
  auto right_word = [&] { return ltr ? next_word() : previous_word(); };
  auto left_word = [&] { return ltr ? previous_word() : next_word(); };

  if (event == QKeySequence::Undo) {
    Undo();
  } else if (event == QKeySequence::Redo) {
    Redo();
  } else if (event == QKeySequence::SelectAll) {
    selectAll();
  } else if (event == QKeySequence::Copy) {
    CopyTo(QClipboard::Clipboard);
  } else if (event == QKeySequence::Paste) {
    if (editable) PasteLong(ClipboardText(PasteMode(*event)));
  } else if (event == QKeySequence::Cut) {
    Cut();
  } else if (event == QKeySequence::DeleteEndOfLine) {
    if (editable) {
      setSelection(ToInt(cursor), ToInt(size - cursor));
      Cut();
    }
  } else if (event == QKeySequence::MoveToStartOfLine ||
             event == QKeySequence::MoveToStartOfBlock) {
    MoveTo(0, false);
  } else if (event == QKeySequence::MoveToEndOfLine || event == QKeySequence::MoveToEndOfBlock) {
    MoveTo(size, false);
  } else if (event == QKeySequence::SelectStartOfLine ||
             event == QKeySequence::SelectStartOfBlock) {
    MoveTo(0, true);
  } else if (event == QKeySequence::SelectEndOfLine || event == QKeySequence::SelectEndOfBlock) {
    MoveTo(size, true);
  } else if (event == QKeySequence::MoveToNextChar) {
    if (hasSelectedText() && ArrowCollapsesSelection()) {
      MoveTo(selectionEnd(), false);
    } else {
      MoveTo(right_char(), false);
    }
  } else if (event == QKeySequence::SelectNextChar) {
    MoveTo(right_char(), true);
  } else if (event == QKeySequence::MoveToPreviousChar) {
    if (hasSelectedText() && ArrowCollapsesSelection()) {
      MoveTo(selectionStart(), false);
    } else {
      MoveTo(left_char(), false);
    }
  } else if (event == QKeySequence::SelectPreviousChar) {
    MoveTo(left_char(), true);
  } else if (event == QKeySequence::MoveToNextWord) {
    MoveTo(right_word(), false);
  } else if (event == QKeySequence::MoveToPreviousWord) {
    MoveTo(left_word(), false);
  } else if (event == QKeySequence::SelectNextWord) {
    MoveTo(right_word(), true);
  } else if (event == QKeySequence::SelectPreviousWord) {
    MoveTo(left_word(), true);
  } else if (event == QKeySequence::Delete) {
    if (editable && hasSelectedText()) {
      RemoveSelection();
    } else if (editable) {
      const qsizetype end = next_char();
      if (end > cursor) Replace(cursor, end - cursor, {}, TTextEdit::Kind::kDelete);
    }
  } else if (event == QKeySequence::DeleteEndOfWord) {
    if (editable) {
      if (!hasSelectedText() || WordDeletionExtendsSelection()) MoveTo(next_word(), true);
      RemoveSelection();
    }
  } else if (event == QKeySequence::DeleteStartOfWord) {
    if (editable) {
      if (!hasSelectedText() || WordDeletionExtendsSelection()) MoveTo(previous_word(), true);
      RemoveSelection();
    }
  } else if (event == QKeySequence::DeleteCompleteLine) {
    if (editable) {
      selectAll();
      Cut();
    }
  } else if (event->key() == Qt::Key_Backspace && (event->modifiers() & Qt::ControlModifier)) {
    // Ctrl with other modifiers: QLineEdit selects to the word's start and
    // deletes as Delete does, the character after the cursor if nothing
    // ends up selected.
    if (editable) {
      MoveTo(previous_word(), true);
      if (hasSelectedText()) {
        RemoveSelection();
      } else {
        const qsizetype at = cursorPosition();
        const qsizetype end = NextCharStop(text(), at);
        if (end > at) Replace(at, end - at, {}, TTextEdit::Kind::kDelete);
      }
    }
  } else if (event->key() == Qt::Key_Backspace) {
    if (editable && hasSelectedText()) {
      RemoveSelection();
    } else if (editable && cursor > 0) {
      const qsizetype count = BackspaceLength(text(), cursor);
      Replace(cursor - count, count, {}, TTextEdit::Kind::kBackspace);
    }
  } else if (editable && InsertsText(*event)) {
    ReplaceSelection(event->text(), TTextEdit::Kind::kTyping);
    return true;  // typing puts nothing on the selection clipboard
  } else {
    return false;
  }
  if (QGuiApplication::clipboard()->supportsSelection()) CopyTo(QClipboard::Selection);
  return true;
}

// --- Events ----------------------------------------------------------------------
//
// Each handler leaves the event to QLineEdit in normal mode, except where a
// text would become long, and in long mode does what QLineEdit's handler
// does.

// A paste in normal mode that would make the text long. The clipboard is read
// once: another client's is fetched anew at every read (X11: 15 ms for 1 MB,
// 1.3 s for 50 MB); QLineEdit reads a short one again.
bool TLongLineEdit::HandleNormalPaste(QKeyEvent* event) {
  if (event != QKeySequence::Paste || isReadOnly()) return false;
  const QString clip = ClipboardText(PasteMode(*event));
  if (!WouldBeLong(clip.size())) return false;
  PasteLong(clip);
  return true;
}

// Undo and Redo in normal mode reach the steps of an earlier long mode once
// QLineEdit's own history has none left.
bool TLongLineEdit::HandleOlderHistory(QKeyEvent* event) {
  if (event == QKeySequence::Undo && !isUndoAvailable() && history_.CanUndo()) {
    Undo();
    return true;
  }
  if (event == QKeySequence::Redo && !isRedoAvailable() && history_.CanRedo()) {
    Redo();
    return true;
  }
  return false;
}

void TLongLineEdit::keyPressEvent(QKeyEvent* event) {
  const bool handled =
      long_mode_ ? HandleLongKey(event) : (HandleNormalPaste(event) || HandleOlderHistory(event));
  if (handled) {
    event->accept();
    if (long_mode_) RestartBlink();
    return;
  }
  QLineEdit::keyPressEvent(event);  // in long mode Return, Escape and the keys it ignores
}

void TLongLineEdit::inputMethodEvent(QInputMethodEvent* event) {
  const QString commit = event->commitString();
  if (!WouldBeLong(commit.size())) {
    QLineEdit::inputMethodEvent(event);
    return;
  }
  if (isReadOnly()) {
    event->ignore();
    return;
  }
  // Long mode takes what an input method commits; it shows no preedit text.
  HoldingMode([&] {
    EnterLongMode();
    if (event->replacementLength() > 0) {
      if (hasSelectedText()) RemoveSelection();
      const qsizetype size = text().size();
      const qsizetype from =
          std::clamp<qsizetype>(cursorPosition() + event->replacementStart(), 0, size);
      Replace(from, std::min<qsizetype>(event->replacementLength(), size - from), commit,
              TTextEdit::Kind::kTyping);
    } else {
      ReplaceSelection(commit, TTextEdit::Kind::kTyping);
    }
  });
  event->accept();
  RestartBlink();
}

QVariant TLongLineEdit::inputMethodQuery(Qt::InputMethodQuery query) const {
  if (!long_mode_) return QLineEdit::inputMethodQuery(query);
  // The text near the cursor only, and positions in it.
  const qsizetype cursor = cursorPosition();
  const QString all = text();
  qsizetype first = std::max<qsizetype>(0, cursor - kSurroundingChars);
  if (first > 0 && all[first].isLowSurrogate()) --first;
  qsizetype end = std::min(all.size(), cursor + kSurroundingChars);
  if (end < all.size() && all[end].isLowSurrogate()) ++end;
  switch (query) {
    case Qt::ImCursorRectangle:
      return RectAt(cursor);
    case Qt::ImAnchorRectangle:
      return RectAt(Anchor());
    case Qt::ImSurroundingText:
      return all.mid(first, end - first);
    case Qt::ImCursorPosition:
      return QVariant::fromValue(ToInt(cursor - first));
    case Qt::ImAnchorPosition:
      return QVariant::fromValue(ToInt(std::clamp(Anchor(), first, end) - first));
    default:
      return QLineEdit::inputMethodQuery(query);
  }
}

void TLongLineEdit::mousePressEvent(QMouseEvent* event) {
  if (!long_mode_) {
    QLineEdit::mousePressEvent(event);
    return;
  }
  press_at_ = event->position().toPoint();
  if (event->button() == Qt::RightButton) return;
  if (triple_click_.isActive() &&
      (press_at_ - triple_click_at_).manhattanLength() < QApplication::startDragDistance()) {
    selectAll();
    return;
  }
  MoveTo(PositionAt(press_at_), event->modifiers().testFlag(Qt::ShiftModifier));
  RestartBlink();
}

void TLongLineEdit::mouseMoveEvent(QMouseEvent* event) {
  if (!long_mode_) {
    QLineEdit::mouseMoveEvent(event);
    return;
  }
  if (!(event->buttons() & Qt::LeftButton)) return;
  // A drag well below or above the line selects to the end or the start.
  const int threshold = QGuiApplication::styleHints()->mouseQuickSelectionThreshold();
  const QPoint at = event->position().toPoint();
  const bool ltr = layoutDirection() == Qt::LeftToRight;
  const qsizetype size = text().size();
  if (threshold > 0 && at.y() > press_at_.y() + threshold) {
    MoveTo(ltr ? size : 0, true);
  } else if (threshold > 0 && at.y() + threshold < press_at_.y()) {
    MoveTo(ltr ? 0 : size, true);
  } else {
    MoveTo(PositionAt(at), true);
  }
  RestartBlink();
}

void TLongLineEdit::mouseReleaseEvent(QMouseEvent* event) {
  QClipboard* clipboard = QGuiApplication::clipboard();
  const bool middle_paste =
      event->button() == Qt::MiddleButton && !isReadOnly() && clipboard->supportsSelection();
  if (middle_paste) {
    const QString clip = clipboard->text(QClipboard::Selection);
    if (WouldBeLong(clip.size())) {
      deselect();
      PasteLong(clip);
      return;
    }
  }
  // In long mode QLineEdit refuses to copy: the selection goes here, the
  // rest (the software input panel) to it.
  if (long_mode_ && event->button() == Qt::LeftButton && clipboard->supportsSelection()) {
    CopyTo(QClipboard::Selection);
  }
  QLineEdit::mouseReleaseEvent(event);
}

void TLongLineEdit::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!long_mode_ || event->button() != Qt::LeftButton) {
    QLineEdit::mouseDoubleClickEvent(event);
    return;
  }
  const auto [start, end] = WordAt(text(), PositionAt(event->position().toPoint()));
  MoveTo(start, false);
  MoveTo(end, true);
  triple_click_.start(QApplication::doubleClickInterval(), this);
  triple_click_at_ = event->position().toPoint();
  RestartBlink();
}

void TLongLineEdit::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = createStandardContextMenu();
  // QLineEdit's actions call its own slots: a paste would lay a long text
  // out; in long mode copy and cut refuse, undo clears the field and delete
  // records every character. Those actions give way to ones that look the
  // same and call this class.
  auto replace = [this, menu](QLatin1StringView name, const char* caption, auto slot,
                              std::optional<bool> enabled = {}) {
    QAction* standard = MenuAction(*menu, name, caption);
    if (standard == nullptr) return;
    auto* own = new QAction(standard->icon(), standard->text(), menu);
    own->setObjectName(standard->objectName());
    own->setEnabled(enabled.value_or(standard->isEnabled()));
    connect(own, &QAction::triggered, this, slot);
    menu->insertAction(standard, own);
    delete standard;
  };
  const bool editable = !isReadOnly();
  const bool selection = hasSelectedText();
  replace(QLatin1StringView("edit-paste"), "&Paste", [this] {
    const QString clip = ClipboardText(QClipboard::Clipboard);
    if (WouldBeLong(clip.size())) {
      PasteLong(clip);
    } else {
      paste();
    }
  });
  if (long_mode_ || (!isUndoAvailable() && history_.CanUndo())) {
    replace(
        QLatin1StringView("edit-undo"), "&Undo", [this] { Undo(); },
        editable && history_.CanUndo());
  }
  if (long_mode_ || (!isRedoAvailable() && history_.CanRedo())) {
    replace(
        QLatin1StringView("edit-redo"), "&Redo", [this] { Redo(); },
        editable && history_.CanRedo());
  }
  if (long_mode_) {
    replace(
        QLatin1StringView("edit-cut"), "Cu&t", [this] { Cut(); }, editable && selection);
    replace(
        QLatin1StringView("edit-copy"), "&Copy", [this] { CopyTo(QClipboard::Clipboard); },
        selection);
    replace(
        QLatin1StringView("edit-delete"), "Delete", [this] { RemoveSelection(); },
        editable && selection);
  }
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

void TLongLineEdit::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

// A drag without data (its source gone) is refused here: QLineEdit's own
// handlers read the data unchecked.
void TLongLineEdit::dragMoveEvent(QDragMoveEvent* event) {
  if (event->mimeData() == nullptr) {
    event->ignore();
    return;
  }
  if (!long_mode_) {
    QLineEdit::dragMoveEvent(event);
    return;
  }
  if (!isReadOnly() && event->mimeData()->hasFormat(QStringLiteral("text/plain"))) {
    event->acceptProposedAction();
    MoveTo(PositionAt(event->position().toPoint()), false);
    update();
  }
}

void TLongLineEdit::dropEvent(QDropEvent* event) {
  if (event->mimeData() == nullptr) {
    event->ignore();
    return;
  }
  const QString dropped = event->mimeData()->text();
  if (!WouldBeLong(dropped.size())) {
    QLineEdit::dropEvent(event);
    return;
  }
  if (dropped.isNull() || isReadOnly()) return;
  // In normal mode the last drag move put the cursor where the text goes.
  const qsizetype pos = long_mode_ ? PositionAt(event->position().toPoint()) : cursorPosition();
  event->acceptProposedAction();
  HoldingMode([&] {
    EnterLongMode();
    MoveTo(pos, false);
    ReplaceSelection(dropped, TTextEdit::Kind::kTyping);
  });
}

void TLongLineEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  if (long_mode_) RestartBlink();
}

void TLongLineEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  blink_.stop();
  if (long_mode_) update();
}

void TLongLineEdit::timerEvent(QTimerEvent* event) {
  if (event->timerId() == blink_.timerId()) {
    blink_on_ = !blink_on_;
    update(RectAt(cursorPosition()));
  } else if (event->timerId() == triple_click_.timerId()) {
    triple_click_.stop();
  } else {
    QLineEdit::timerEvent(event);
  }
}

// --- The display in long mode ------------------------------------------------------

// The line's rectangle as QLineEdit::paintEvent places it. The text margins
// of QLineEdit's side widgets (actions, clear button) are not public; these
// fields have none.
QRect TLongLineEdit::LineRect() const {
  QStyleOptionFrame panel;
  initStyleOption(&panel);
  const QRect r = style()
                      ->subElementRect(QStyle::SE_LineEditContents, &panel, this)
                      .marginsRemoved(textMargins());
  const QFontMetrics metrics = fontMetrics();
  int top = r.y() + (r.height() - metrics.height() + 1) / 2;
  switch (VisualAlignment() & Qt::AlignVertical_Mask) {
    case Qt::AlignBottom:
      top = r.y() + r.height() - metrics.height() - kVerticalMargin;
      break;
    case Qt::AlignTop:
      top = r.y() + kVerticalMargin;
      break;
    default:
      break;
  }
  return {r.x() + kHorizontalMargin, top, r.width() - 2 * kHorizontalMargin, metrics.height()};
}

Qt::Alignment TLongLineEdit::VisualAlignment() const {
  return QStyle::visualAlignment(layoutDirection(), alignment());
}

void TLongLineEdit::ScrollToCursor() {
  slice_.SetFormat(font(), layoutDirection());
  slice_.ScrollToCursor(text(), cursorPosition(), LineRect().width(), VisualAlignment());
}

qsizetype TLongLineEdit::PositionAt(QPoint point) {
  slice_.SetFormat(font(), layoutDirection());
  return slice_.PositionAt(text(), point.x() - LineRect().x());
}

// QLineEdit's cursor rectangle at pos, by the last paint's scroll: 5 px
// before the cursor to 4 px after it (QWidgetLineControl's own figures).
QRect TLongLineEdit::RectAt(qsizetype pos) const {
  const QRect line = LineRect();
  if (!slice_.Contains(pos)) return line;
  const int x = line.x() + qRound(slice_.CursorX(pos));
  return {x - 5, line.y(), CursorWidth() + 9, line.height() + 1};
}

int TLongLineEdit::CursorWidth() const {
  QStyleOptionFrame panel;
  initStyleOption(&panel);
  return style()->pixelMetric(QStyle::PM_TextCursorWidth, &panel);
}

bool TLongLineEdit::ShowsCursor() const {
  if (!hasFocus() || isReadOnly()) return false;
  QStyleOptionFrame panel;
  initStyleOption(&panel);
  return !hasSelectedText() ||
         style()->styleHint(QStyle::SH_BlinkCursorWhenTextSelected, &panel, this) != 0;
}

void TLongLineEdit::RestartBlink() {
  blink_on_ = true;
  blink_.stop();
  const int flash = QGuiApplication::styleHints()->cursorFlashTime();
  if (long_mode_ && hasFocus() && !isReadOnly() && flash >= 2) blink_.start(flash / 2, this);
  update();
}

void TLongLineEdit::paintEvent(QPaintEvent* event) {
  if (!long_mode_) {
    QLineEdit::paintEvent(event);
    return;
  }
  QPainter painter(this);
  QStyleOptionFrame panel;
  initStyleOption(&panel);
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &panel, &painter, this);
  const QRect contents = style()
                             ->subElementRect(QStyle::SE_LineEditContents, &panel, this)
                             .marginsRemoved(textMargins());
  painter.setClipRect(contents);
  ScrollToCursor();
  const qsizetype cursor = ShowsCursor() && blink_on_ ? cursorPosition() : -1;
  const qsizetype selection_start = hasSelectedText() ? selectionStart() : 0;
  slice_.Draw(painter, LineRect().topLeft(), fontMetrics().ascent(), contents, palette(),
              selection_start, selection_start + selectionLength(), cursor, CursorWidth());
}

}  // namespace korvane
