#include "ui/controls/controls.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include "numeric/numbertext.h"
#include "ui/accessibility/accessibility.h"
#include "ui/controls/balloon.h"
#include "ui/controls/regional.h"
#include "ui/controls/resultpalette.h"
#include "ui/dialogs/ending.h"
#include "ui/dialogs/guard.h"
#include "ui/platform/platform.h"
#include "ui/platform/scaling.h"

namespace korvane {

namespace {
constexpr int kLabelGap = 3;  // design pixels between a caption and its field
}  // namespace

// What every window of the kit relies on comes with the application object:
// the controls' accessible interfaces, and the reload of the number format
// when the regional settings change. Installed from here, the file that
// every window links, so that no program can be linked without them.
void InstallWindowSupport() {
  InstallAccessibleInterfaces();
  InstallRegionalWatcher();
}
Q_COREAPP_STARTUP_FUNCTION(InstallWindowSupport)

TLabeledEdit::TLabeledEdit(QWidget* parent, const QString& name, const QString& caption,
                           FieldKind kind)
    : TLongLineEdit(parent), kind_(kind), label_(new QLabel(caption, parent)) {
  setObjectName(name);
  setAccessibleName(caption);
  label_->setObjectName(name + "Label");
  label_->setBuddy(this);
  if (kind == FieldKind::kResult) {
    setEnabled(false);
    setFocusPolicy(Qt::NoFocus);
    KeepDisabledTextReadable(*this);
    MarkResultField(*this);
    connect(this, &QLineEdit::textChanged, this, [this] { AnnounceResult(*this); });
  }
}

void TLabeledEdit::SetText(const std::string& text) {
  AssignText(QString::fromStdString(text));
  RethrowHandedBackError();
}

void TLabeledEdit::Place(const TScaler& scale, int left, int top, int width, int height) {
  setGeometry(scale.Rect(left, top, width, height));
  label_->adjustSize();
  const QRect field = geometry();
  label_->move(field.left() - scale(kLabelGap) - label_->width(),
               field.top() + (field.height() - label_->height()) / 2);
}

TComboBox::TComboBox(QWidget* parent, const QString& name, QLabel* caption,
                     const QStringList& items, int selected)
    : QComboBox(parent), item_index_(selected) {
  setObjectName(name);
  setAccessibleName(caption->text());
  caption->setBuddy(this);
  setEditable(true);
  setLineEdit(new TLongLineEdit(this));  // before the completer goes: it makes a new one
  setInsertPolicy(QComboBox::NoInsert);
  setMaxVisibleItems(8);
  setCompleter(nullptr);
  addItems(items);
  setCurrentIndex(selected);
  // Connected after the items are in: building the box raises nothing.
  connect(this, &QComboBox::currentTextChanged, this, &TComboBox::TextChanged);
  connect(this, &QComboBox::activated, this, &TComboBox::Activated);
}

void TComboBox::showPopup() {
  popup_open_ = true;
  text_changed_since_popup_ = false;
  QComboBox::showPopup();
}

void TComboBox::Activated(int index) {
  // Picking the item already shown changes no text, yet it is a choice.
  const bool from_list = popup_open_;
  popup_open_ = false;
  if (!from_list || text_changed_since_popup_) return;
  item_index_ = index;
  emit Change();
}

void TComboBox::TextChanged(const QString& text) {
  text_changed_since_popup_ = true;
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
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    event->accept();
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

QLabel* MakeLabel(QWidget* parent, const QString& name, const QString& caption,
                  const TScaler& scale, int left, int top) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(name);
  label->move(scale(left), scale(top));
  label->adjustSize();
  return label;
}

TKeyPressFilter::TKeyPressFilter(QObject* parent, Handler handler, HintText refusal_hint)
    : QObject(parent), handler_(std::move(handler)), refusal_hint_(std::move(refusal_hint)) {}

TKeyPressFilter::Verdict TKeyPressFilter::Judge(QObject* watched, const QString& text) const {
  Verdict verdict;
  for (const char32_t code : text.toUcs4()) {
    char key = code < 0x80 ? static_cast<char>(code) : '\x80';
    const char typed = key;
    Guarded([&] { handler_(watched, key); });
    if (key == typed) {
      verdict.accepted += QString::fromUcs4(&code, 1);
      continue;
    }
    verdict.changed = true;
    if (key != 0) {
      verdict.accepted += QChar(key);  // the handler put another character in its place
    } else if (QChar::isPrint(code)) {
      verdict.swallowed_printable = true;
    }
  }
  return verdict;
}

void TKeyPressFilter::HintAt(QObject* watched) const {
  auto* field = qobject_cast<QWidget*>(watched);
  if (field == nullptr || !refusal_hint_) return;
  Guarded([&] {
    const QString text = refusal_hint_();
    if (!text.isEmpty()) TBalloon::ShowAt(*field, text);
  });
}

bool TKeyPressFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::InputMethod) {
    auto* im = static_cast<QInputMethodEvent*>(event);
    if (IsEnding() || im->commitString().isEmpty()) return false;
    const Verdict verdict = Judge(watched, im->commitString());
    if (verdict.changed) {
      im->setCommitString(verdict.accepted, im->replacementStart(), im->replacementLength());
    }
    if (verdict.swallowed_printable) HintAt(watched);
    return false;
  }
  if (event->type() != QEvent::KeyPress || forwarding_) return false;
  if (IsEnding()) return true;
  auto* key_event = static_cast<QKeyEvent*>(event);
  const bool backspace = key_event->text() == QStringLiteral("\b");
  if (!backspace && !InsertsText(*key_event)) return false;  // navigation keys and shortcuts
  QString text = key_event->text();
  if (IsKeypadDecimal(*key_event)) text = QChar::fromLatin1(CurrentNumberFormat().DecimalChar);
  // A key event may carry several characters (compose sequences,
  // compressed key events): each one goes through the handler.
  const Verdict verdict = Judge(watched, text);
  if (verdict.swallowed_printable) HintAt(watched);
  // Unchanged, the line edit inserts them, whatever the modifiers.
  if (!verdict.changed && text == key_event->text()) return false;
  // Otherwise what passed is typed as the key that carried it, so that the
  // field takes it as typing (its undo history among it).
  if (verdict.accepted.isEmpty()) return true;
  QKeyEvent typed(QEvent::KeyPress, key_event->key(), key_event->modifiers(),
                  key_event->nativeScanCode(), key_event->nativeVirtualKey(),
                  key_event->nativeModifiers(), verdict.accepted, key_event->isAutoRepeat(),
                  static_cast<quint16>(verdict.accepted.size()), key_event->device());
  forwarding_ = true;
  QCoreApplication::sendEvent(watched, &typed);
  forwarding_ = false;
  return true;
}

bool IsShortcutByPlace(const QKeyEvent& event, const QKeySequence& shortcut) {
  if (shortcut.count() != 1 || event.type() != QEvent::KeyPress) return false;
  const QKeyCombination wanted = shortcut[0];
  const Qt::Key letter = wanted.key();
  if (letter < Qt::Key_A || letter > Qt::Key_Z) return false;
  const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
  if (modifiers != wanted.keyboardModifiers()) return false;
  // A layout with Latin letters has the letter on some key: there the
  // letter counts, not the place.
  if (event.key() < 0x80) return false;
  const auto index = static_cast<std::size_t>(letter - Qt::Key_A);
  return event.nativeScanCode() == LetterKeyScanCode(static_cast<int>(index));
}

bool IsKeypadDecimal(const QKeyEvent& event) {
  if (!event.modifiers().testFlag(Qt::KeypadModifier)) return false;
  return event.key() == Qt::Key_Period || event.key() == Qt::Key_Comma ||
         IsKeypadSeparatorKey(event.nativeVirtualKey());
}

}  // namespace korvane
