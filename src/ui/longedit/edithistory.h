// The undo history of a field in long mode (see longedit.h). QLineEdit
// records 20 bytes per character inserted or removed, so a paste of 50 MB
// would cost a gigabyte of history; this one keeps each step as the two
// texts it swapped, which share their data with the clipboard or the
// field's old text as long as those live.
#pragma once

#include <QString>
#include <vector>

namespace korvane {

// One step: the text [pos, pos + removed.size()) was replaced by inserted.
struct TTextEdit {
  // How a step groups with the next one, as QLineEdit groups its undo
  // commands: a run of typing, of Backspace or of Delete undoes at once, and
  // the removal of a selection undoes together with the run that follows
  // it. A closed step (a paste, a drop) takes nothing in.
  enum class Kind { kClosed, kSelectionRemoved, kTyping, kBackspace, kDelete };

  qsizetype pos = 0;
  QString removed;
  QString inserted;
  Kind kind = Kind::kClosed;
  // The cursor and the selection anchor before the step, which undo
  // restores (equal when nothing was selected).
  qsizetype cursor_before = 0;
  qsizetype anchor_before = 0;
};

class TEditHistory {
 public:
  // Adds a step that was just made, joined to the last one when they
  // group, and forgets what could be redone.
  void Record(TTextEdit edit);
  // The next step recorded starts a group of its own (the cursor moved).
  void Separate() { separate_ = true; }

  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  // The step to undo, moved to the redo list; the caller reverts it.
  TTextEdit TakeUndo();
  // The step to redo, moved back to the undo list; the caller makes it again.
  TTextEdit TakeRedo();

  void Clear();
  void ClearRedo() { redo_.clear(); }

 private:
  bool Join(const TTextEdit& edit);
  void Trim();

  std::vector<TTextEdit> undo_;
  std::vector<TTextEdit> redo_;
  qsizetype undo_chars_ = 0;  // characters held by undo_
  bool separate_ = false;
};

}  // namespace korvane
