// The message box both dialogs are: an icon, the message, and a row of
// buttons, like the platform's message box, and quick whatever the
// message's length.
//
// A message box that lays its whole text out in one label, wrapped at about
// 500 pixels, and sizes itself to it makes a message of 10,000 digits a box
// taller than the screen, its buttons off it, and takes seconds and half a
// gigabyte to show one of 1 MB. This box keeps the exact text (text(), and
// Ctrl+C copies it) but shows
//   - a label with the message's first lines, each cut to the box's width
//     (a long user text elided in its middle), so the first line and the
//     lines that explain the buttons are always in view, and
//   - for a long message, below it, a read-only scrollable view of the whole
//     message in display lines of 1,000 characters, which lays out only the
//     lines in view.
// The program's messages quote the user's text at their start ("\"<text>\"
// is an invalid float"): the text between the opening double quote and the
// body's last one. It is shown between Unicode isolates (U+2068 ... U+2069),
// its control characters as spaces, so that right-to-left or override
// characters in it cannot reorder the rest of the line. All of this is
// display only.
//
// Buttons go left to right in the order added. Enter presses the default
// button; Escape, the close box and the system's close command press the
// escape button; a caption's mnemonic letter, pressed alone, its button. A
// screen reader is told the box is an alert, and hears it when it shows.
#pragma once

#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QString>

class QAbstractButton;
class QDialogButtonBox;
class QPushButton;

namespace korvane {

class TMessageBox : public QDialog {
  Q_OBJECT

 public:
  TMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text);

  QString text() const { return text_; }
  QMessageBox::Icon icon() const { return icon_; }

  QPushButton* addButton(const QString& caption);
  QList<QAbstractButton*> buttons() const;
  // ActionRole for each of its buttons.
  QMessageBox::ButtonRole buttonRole(QAbstractButton* button) const;
  void setDefaultButton(QPushButton* button);
  QPushButton* defaultButton() const { return default_; }
  void setEscapeButton(QAbstractButton* button) { escape_ = button; }
  QAbstractButton* escapeButton() const { return escape_; }
  // The button that closed the box, or nullptr.
  QAbstractButton* clickedButton() const { return clicked_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  QMessageBox::Icon icon_;
  QString text_;
  QDialogButtonBox* buttons_ = nullptr;
  QPushButton* default_ = nullptr;
  QAbstractButton* escape_ = nullptr;
  QAbstractButton* clicked_ = nullptr;
};

}  // namespace korvane
