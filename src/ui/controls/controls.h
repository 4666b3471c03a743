// The kinds of control the windows are built from.
#pragma once

#include <QComboBox>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <string>

#include "ui/longedit/longedit.h"

namespace korvane {

class TScaler;

// An entry field takes the user's typing; a result field is written only by
// handlers: disabled, greyed, not focusable, not selectable.
enum class FieldKind { kEntry, kResult };

// A one-line text field with its caption label standing to its left: the
// label's right edge lies a gap left of the field, centred vertically on it.
// The label is the field's buddy and gives it its accessible name.
class TLabeledEdit : public TLongLineEdit {
  Q_OBJECT

 public:
  TLabeledEdit(QWidget* parent, const QString& name, const QString& caption, FieldKind kind);

  FieldKind Kind() const { return kind_; }
  QLabel* Caption() const { return label_; }
  void Place(const TScaler& scale, int left, int top, int width, int height);

  std::string Text() const { return text().toStdString(); }
  // Writing a different text raises textChanged at once, and an error of
  // the handler that it ran ends the caller here (see RethrowHandedBackError);
  // the same text raises nothing.
  void SetText(const std::string& text);

 private:
  const FieldKind kind_;
  QLabel* label_;
};

// An editable drop-down list whose text is exactly what the user typed (no
// completion, no insertion of new items). Its selected position follows the
// item whose text equals the box's text, or is -1 when none does. Its
// caption label is its buddy and gives it its accessible name.
class TComboBox : public QComboBox {
  Q_OBJECT

 public:
  TComboBox(QWidget* parent, const QString& name, QLabel* caption, const QStringList& items,
            int selected);

  int ItemIndex() const { return item_index_; }
  std::string Text() const { return currentText().toStdString(); }
  void showPopup() override;

 signals:
  // The text changed, by a choice from the list or by an edit, or the user
  // chose the item that was already selected.
  void Change();

 private:
  void TextChanged(const QString& text);
  void Activated(int index);

  int item_index_;
  bool popup_open_ = false;  // the list was opened and no item activated since
  bool text_changed_since_popup_ = false;
};

// A push button that a focused Enter presses as well as Space.
class TButton : public QPushButton {
  Q_OBJECT

 public:
  TButton(QWidget* parent, const QString& name, const QString& caption);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

// A plain label that sizes itself to its text.
QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& caption,
                  const TScaler& scale, int left, int top);

// Hands every character that a key press or an input method would insert
// into a field to a key-press handler, which may replace it by 0 to swallow
// it; only the characters that pass are inserted. That holds whatever the
// modifiers: a line edit inserts the text of Alt, Meta and Ctrl+Alt presses
// too. Key presses that insert nothing (navigation keys, Ctrl and
// Ctrl+Shift shortcuts such as copy, paste and undo) pass untouched, and
// backspace is handed over as code 8. A character outside ASCII reaches the
// handler as a byte that no accepted set contains.
//
// The keypad's decimal key stands for the current decimal separator,
// whatever the keyboard layout puts on it ("." on many layouts, which a
// comma locale would refuse). When the handler swallows a printable
// character, a balloon at the field says what can be typed there (the
// refusal hint's text, read at that moment), and a screen reader hears it.
class TKeyPressFilter : public QObject {
  Q_OBJECT

 public:
  using Handler = std::function<void(QObject* sender, char& key)>;
  using HintText = std::function<QString()>;
  TKeyPressFilter(QObject* parent, Handler handler, HintText refusal_hint = {});

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Verdict {
    QString accepted;      // the characters that go in, the handler's replacements included
    bool changed = false;  // the handler swallowed or replaced one
    bool swallowed_printable = false;
  };
  Verdict Judge(QObject* watched, const QString& text) const;
  void HintAt(QObject* watched) const;

  Handler handler_;
  HintText refusal_hint_;
  bool forwarding_ = false;  // passing on a key event of its own making
};

// Whether a key press is the shortcut by the key's place on the keyboard:
// a Ctrl or Ctrl+Shift letter shortcut typed on a layout that puts no Latin
// letter on that key (Russian, Greek, Arabic...), where the letter itself
// cannot be typed. Layouts with Latin letters match by the letter, as the
// shortcut itself does. The place is the platform's code for the key of
// the letter on a standard keyboard (LetterKeyScanCode).
bool IsShortcutByPlace(const QKeyEvent& event, const QKeySequence& shortcut);

// Whether a key press comes from the numeric keypad's decimal key.
bool IsKeypadDecimal(const QKeyEvent& event);

}  // namespace korvane
