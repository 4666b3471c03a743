#include "ui/longedit/edithistory.h"

#include <utility>

namespace korvane {
namespace {

// The history forgets its oldest steps once they hold more characters than
// this (64 MB); the newest step stays, however large.
constexpr qsizetype kMaxUndoChars = qsizetype{32} << 20;

qsizetype Chars(const TTextEdit& edit) { return edit.removed.size() + edit.inserted.size(); }

}  // namespace

void TEditHistory::Record(TTextEdit edit) {
  redo_.clear();
  const bool separate = std::exchange(separate_, false);
  if (!separate && !undo_.empty() && Join(edit)) return;
  undo_chars_ += Chars(edit);
  undo_.push_back(std::move(edit));
  Trim();
}

// Joins edit to the last step when QLineEdit would undo them together: the
// same kind of run, or a run after the removal of a selection, and edit
// continuing where the last step left the cursor.
bool TEditHistory::Join(const TTextEdit& edit) {
  using Kind = TTextEdit::Kind;
  TTextEdit& last = undo_.back();
  const bool run =
      edit.kind == Kind::kTyping || edit.kind == Kind::kBackspace || edit.kind == Kind::kDelete;
  if (!run || (last.kind != edit.kind && last.kind != Kind::kSelectionRemoved)) return false;
  if (edit.kind != Kind::kTyping && !last.inserted.isEmpty()) return false;
  const qsizetype last_end = last.pos + last.inserted.size();
  switch (edit.kind) {
    case Kind::kTyping:
      if (edit.pos != last_end || !edit.removed.isEmpty()) return false;
      last.inserted += edit.inserted;
      break;
    case Kind::kBackspace:
      if (edit.pos + edit.removed.size() != last.pos) return false;
      last.removed.prepend(edit.removed);
      last.pos = edit.pos;
      break;
    default:  // Delete
      if (edit.pos != last.pos) return false;
      last.removed += edit.removed;
      break;
  }
  last.kind = edit.kind;
  undo_chars_ += Chars(edit);
  return true;
}

void TEditHistory::Trim() {
  qsizetype drop = 0;
  while (drop + 1 < static_cast<qsizetype>(undo_.size()) && undo_chars_ > kMaxUndoChars) {
    undo_chars_ -= Chars(undo_[static_cast<std::size_t>(drop)]);
    ++drop;
  }
  undo_.erase(undo_.begin(), undo_.begin() + drop);
}

TTextEdit TEditHistory::TakeUndo() {
  TTextEdit edit = std::move(undo_.back());
  undo_.pop_back();
  undo_chars_ -= Chars(edit);
  separate_ = true;
  redo_.push_back(edit);
  return edit;
}

TTextEdit TEditHistory::TakeRedo() {
  TTextEdit edit = std::move(redo_.back());
  redo_.pop_back();
  edit.kind = TTextEdit::Kind::kClosed;
  undo_chars_ += Chars(edit);
  undo_.push_back(edit);
  Trim();
  separate_ = true;
  return edit;
}

void TEditHistory::Clear() {
  undo_.clear();
  redo_.clear();
  undo_chars_ = 0;
  separate_ = false;
}

}  // namespace korvane
