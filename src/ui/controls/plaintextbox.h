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
#pragma once

#include <QPlainTextEdit>

namespace korvane {

class TPlainTextBox : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit TPlainTextBox(QWidget* parent = nullptr);

 protected:
  bool canInsertFromMimeData(const QMimeData* source) const override;
  void insertFromMimeData(const QMimeData* source) override;
  QMimeData* createMimeDataFromSelection() const override;
};

}  // namespace korvane
