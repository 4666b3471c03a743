/*
 * Builds the program's controls on Qt widgets, with positions and sizes given in design pixels and
 * converted through a Scaler. The controls are a line edit that places its own caption label
 * beside it, an editable combo box that keeps the index of the item its text names and emits
 * Change on each text change, a button that clicks on Return or Enter, and a free-standing label.
 * A key filter also hands each typed character to a handler inside Guarded, and that handler may
 * drop the character or swap it for another.
 */
#include "app/controls.h"

#include <QAbstractItemView>
#include <QKeyEvent>

#include "app/guard.h"
#include "app/scaling.h"

namespace korvane {

namespace {
constexpr int kLabelGap = 3;  // design pixels between a caption and its field
}

TLabeledEdit::TLabeledEdit(QWidget* parent, const QString& name, const QString& caption,
                           bool enabled)
    : QLineEdit(parent), label_(new QLabel(caption, parent)) {
  setObjectName(name);
  setAccessibleName(caption);
  label_->setObjectName(name + "Label");
  label_->setBuddy(this);
  if (!enabled) {
    setEnabled(false);
    setFocusPolicy(Qt::NoFocus);
  }
}

// Call after the caption is final. The label was created on the field's parent, so both share
// coordinates: it is sized to its text, then set kLabelGap scaled pixels left of the field and
// centred on the field's height.
void TLabeledEdit::Place(const Scaler& scale, int left, int top, int width, int height) {
  setGeometry(scale.Rect(left, top, width, height));
  label_->adjustSize();
  const QRect field = geometry();
  label_->move(field.left() - scale(kLabelGap) - label_->width(),
               field.top() + (field.height() - label_->height()) / 2);
}

TComboBox::TComboBox(QWidget* parent, const QString& name, const QStringList& items, int selected)
    : QComboBox(parent), item_index_(selected) {
  setObjectName(name);
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(8);
  setCompleter(nullptr);
  addItems(items);
  setCurrentIndex(selected);
  // Connected after the items are in: building the box raises nothing.
  connect(this, &QComboBox::currentTextChanged, this, &TComboBox::TextChanged);
}

// item_index_ becomes the exactly and case-sensitively matching item's index, or -1 when the typed
// text names none.
void TComboBox::TextChanged(const QString& text) {
  const int match = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  item_index_ = match;
  if (match >= 0 && match != currentIndex()) {
    // Follow the typed text, so the list opens and steps from there. The
    // text is the same, so this raises no second change.
    const QSignalBlocker block(this);
    const int cursor = lineEdit()->cursorPosition();
    setCurrentIndex(match);
    lineEdit()->setCursorPosition(cursor);
  }
  emit Change();
}

TButton::TButton(QWidget* parent, const QString& name, const QString& caption)
    : QPushButton(caption, parent) {
  setObjectName(name);
  setAccessibleName(caption);
  setAutoDefault(false);
}

void TButton::keyPressEvent(QKeyEvent* event) {
  // Only the keypad modifier is tolerated; the key is consumed here and not passed to the base
  // class.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    event->accept();
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& caption, const Scaler& scale,
                  int left, int top) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(name);
  label->move(scale(left), scale(top));
  label->adjustSize();
  return label;
}

TKeyPressFilter::TKeyPressFilter(QObject* parent, Handler handler)
    : QObject(parent), handler_(std::move(handler)) {}

bool TKeyPressFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  // Once the program is ending, key presses are swallowed.
  if (IsEnding()) return true;
  auto* key_event = static_cast<QKeyEvent*>(event);
  if ((key_event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0) {
    return false;
  }
  const QString text = key_event->text();
  // One UTF-16 unit, or a surrogate pair for one character beyond the BMP; longer texts reach the
  // widget untouched.
  if (text.isEmpty() || text.size() > 2) return false;
  const char32_t code = text.toUcs4().value(0);
  if (text.size() == 2 && !text.at(0).isHighSurrogate()) return false;
  const bool backspace = code == 8;
  // Backspace (8) and printable characters go to the handler; other control codes, DEL and 0x80 to
  // 0x9F go straight to the widget.
  const bool printable = code >= 0x20 && code != 0x7F && !(code >= 0x80 && code < 0xA0);
  if (!backspace && !printable) return false;

  // The handler sees one char: ASCII as itself, anything else as 0x80. It may set key to 0 to drop
  // the keystroke, or to another character to replace it.
  char key = code < 0x80 ? static_cast<char>(code) : '\x80';
  const char typed = key;
  Guarded([&] { handler_(watched, key); });
  if (key == 0) return true;
  // The replacement is inserted only into a QLineEdit; in any other widget the keystroke is simply
  // dropped.
  if (key != typed) {
    // The handler put another character in place of the typed one.
    if (auto* edit = qobject_cast<QLineEdit*>(watched)) edit->insert(QString(QChar(key)));
    return true;
  }
  // Unchanged key: the widget handles the keystroke itself.
  return false;
}

}  // namespace korvane
