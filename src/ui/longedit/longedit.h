// A QLineEdit that stays quick with a text of megabytes.
//
// Qt 6.4's QLineEdit lays its whole text out again at every change and
// shapes all of it at every paint, the cursor's blinks included: with 1 MB
// in a field a keystroke takes about 0.2 s and an idle focused field keeps
// a core busy. Its undo history takes 20 bytes per character inserted or
// removed.
//
// Up to a length this class is QLineEdit untouched: every event goes to it.
// A text longer than 250 characters puts the field in long mode, which lasts
// until the text is shorter than 125 again (the gap keeps the mode from
// flipping at every keystroke around one length). The switch lies where a
// keystroke costs about the same in either mode: QLineEdit's cost grows with
// the length (0.2 ms at 250 characters, 8 ms at 20,000), long mode's only up
// to the slice it lays out and then stays at about 0.4 ms; at 250 long mode
// costs 0.8 times what QLineEdit does, so no length is much slower than the
// lengths just above it. Long mode is:
//   - The echo mode is NoEcho: QLineEdit keeps the exact text, so text(),
//     setText() and the signals stay its own, but lays out an empty display
//     text.
//   - The field paints a slice of the text around the cursor itself
//     (TTextSlice) and blinks its own cursor.
//   - What QLineEdit does through its layout, or refuses to do in NoEcho
//     (cursor movement, hit-testing, copy, cut, undo), is done here through
//     QLineEdit's public functions, by QLineEdit's rules (textstops.h).
//   - Edits of more than 4,096 characters replace the whole text through
//     setText(); the undo history is this class's own (TEditHistory).
// A paste, a drop or an input method commit that would make the text long
// switches to long mode before the text goes in, and so does AssignText(),
// so that no long text is ever laid out whole.
#pragma once

#include <QBasicTimer>
#include <QClipboard>
#include <QLineEdit>
#include <QPoint>

#include "ui/longedit/edithistory.h"
#include "ui/longedit/textslice.h"

class QKeyEvent;

namespace korvane {

// Whether a line edit inserts the text of this key press (the rule of Qt's
// own line edit: printable text, unless only Ctrl or Ctrl+Shift is held;
// formatting characters always).
bool InsertsText(const QKeyEvent& event);

class TLongLineEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TLongLineEdit(QWidget* parent = nullptr);

  // setText() for a text of any length: a long text goes in without the
  // whole-text layout that setText() makes before the field can see it.
  void AssignText(const QString& text);

  bool IsLongMode() const { return long_mode_; }
  // Long mode starts above enter_above characters and ends below
  // leave_below. Tests lower both to compare long mode with QLineEdit on
  // short texts.
  void SetModeThresholds(qsizetype enter_above, qsizetype leave_below);
  // The length above which a text puts the field in long mode.
  qsizetype LongModeAbove() const { return enter_above_; }

  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void timerEvent(QTimerEvent* event) override;

 private:
  // --- The mode.
  // Enters or leaves long mode by the text's length, unless HoldingMode()
  // holds the mode. Every event calls it too, for a text set while the
  // field's signals were blocked.
  void SyncMode();
  void SetModeByLength();
  void EnterLongMode();
  void LeaveLongMode();
  // Whether the text is long, or would be with inserted characters in place
  // of the selection: then long mode takes the insertion.
  bool WouldBeLong(qsizetype inserted) const;
  void TextChanged();
  // Empties QLineEdit's own undo history, keeping text, cursor, selection.
  void ClearNativeHistory();
  // Runs change with the mode held as it is until the text changes, then
  // sets the mode by the text's length. A switch ahead of a long insertion
  // must outlive the events that the switch itself and the insertion's
  // first steps raise (an input method's query reaches event() while the
  // text is still short); leaving long mode there would let QLineEdit lay
  // the whole text out.
  template <typename Change>
  void HoldingMode(Change change);

  // --- Editing in long mode.
  // Replaces count characters at from with text and records the step.
  void Replace(qsizetype from, qsizetype count, const QString& text, TTextEdit::Kind kind);
  void ReplaceSelection(const QString& text, TTextEdit::Kind kind);
  void RemoveSelection() { ReplaceSelection({}, TTextEdit::Kind::kSelectionRemoved); }
  // Makes the replacement in QLineEdit's text, as an edit of the user's.
  void Apply(qsizetype from, qsizetype count, const QString& text);
  void ApplyHeld(qsizetype from, qsizetype count, const QString& text);
  void MoveTo(qsizetype pos, bool mark);
  qsizetype Anchor() const;
  void Undo();
  void Redo();
  void CopyTo(QClipboard::Mode mode) const;
  void Cut();
  void PasteLong(const QString& clip);
  // Handles a key press as QLineEdit's key handling would; false for the
  // keys it leaves to others (Return, Escape, Tab, the unknown ones).
  bool HandleLongKey(QKeyEvent* event);
  bool HandleNormalPaste(QKeyEvent* event);
  bool HandleOlderHistory(QKeyEvent* event);

  // --- The display in long mode.
  QRect LineRect() const;
  Qt::Alignment VisualAlignment() const;
  void ScrollToCursor();
  qsizetype PositionAt(QPoint point);
  QRect RectAt(qsizetype pos) const;
  int CursorWidth() const;
  bool ShowsCursor() const;
  void RestartBlink();

  bool long_mode_ = false;
  int mode_held_ = 0;  // HoldingMode() is running
  qsizetype enter_above_ = 250;
  qsizetype leave_below_ = 125;
  bool applying_ = false;  // Apply() is changing the text
  bool edited_ = false;    // textEdited came before this textChanged
  // Long mode's own history, and in normal mode the steps made before it
  // that QLineEdit's history does not reach.
  TEditHistory history_;
  TTextSlice slice_;
  QBasicTimer blink_;
  bool blink_on_ = true;
  QBasicTimer triple_click_;
  QPoint triple_click_at_;
  QPoint press_at_;
};

}  // namespace korvane
