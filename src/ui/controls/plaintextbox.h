// A multi-line text box that takes plain text only, from every paste and
// drop path: Ctrl+V, Shift+Insert, the context menu, a middle click with
// the primary selection, and a drag from this or another program.
//
// Qt 6.4's own insertion reads the first of the offered formats without
// asking whether there is one: with nothing on the clipboard or in the
// selection (or once the program that owned it has exited) a paste into an
// editable QPlainTextEdit reads a null pointer and ends the program. Here
// the box never hands mime data to Qt's insertion: it takes the data's
// plain text when it has some and inserts it as typed text, and otherwise
// does nothing (an image, a file list without a text form, HTML only). A
// drag that carries no text is refused at the door, so the pointer shows
// that it cannot be dropped. What the box gives out (copy, cut, drag) is its
// selected text as plain text.
//
// The box stays quick whatever goes in:
//   - Qt wraps a word that is wider than the box by trying every break in
//     it again for each screen line, so a line of 100,000 digits takes
//     seconds to lay out and one of a million minutes. While some line of
//     the box holds a run of more than kLongRunChars characters without a
//     blank, the box wraps anywhere, which costs what the text's length
//     does; once no such run is left it wraps at word boundaries again.
//     The choice is made before each change reaches the layout, whichever
//     way the change came (typing, paste, drop, undo).
//   - It holds at most kMaxChars characters. A paste or drop that would
//     take it beyond that inserts the beginning that fits, typing at the
//     limit inserts nothing, and a note at the box says so.
//   - A drop inserts inside Qt's own edit step, before the layout has seen
//     the new text; reading the layout then (to scroll to the cursor) reads
//     lines that are not there. The box scrolls to the cursor only once the
//     insertion is complete.
#pragma once

#include <QPlainTextEdit>

namespace korvane {

class TPlainTextBox : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TPlainTextBox(QWidget* parent = nullptr);

  static constexpr qsizetype kMaxChars = 100'000;
  static constexpr qsizetype kLongRunChars = 1'000;

  // What the note at the box says when text did not fit.
  static QString FullNote();

 protected:
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
  QMimeData* createMimeDataFromSelection() const override;
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;

 private:
  class TLayout;
  friend class TLayout;
  // Called by the layout before it takes in a change of the text.
  void BeforeLayoutOf(int from, int chars_added);
  // How many characters an insertion at the cursor may add, the selection
  // it replaces counted as freed.
  qsizetype Room() const;
  void SayFull();

  bool wrapping_anywhere_ = false;
};

}  // namespace korvane
