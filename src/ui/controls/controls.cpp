#include "ui/controls/controls.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include "ui/accessibility/accessibility.h"
#include "ui/controls/regional.h"
#include "ui/controls/resultpalette.h"
#include "ui/dialogs/ending.h"
#include "ui/dialogs/guard.h"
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

TKeyPressFilter::TKeyPressFilter(QObject* parent, Handler handler)
    : QObject(parent), handler_(std::move(handler)) {}

QString TKeyPressFilter::Judge(QObject* watched, const QString& text, bool& refused) const {
  QString accepted;
  refused = false;
  for (const char32_t code : text.toUcs4()) {
    char key = code < 0x80 ? static_cast<char>(code) : '\x80';
    const char typed = key;
    Guarded([&] { handler_(watched, key); });
    if (key == typed) {
      accepted += QString::fromUcs4(&code, 1);
    } else {
      refused = true;
      if (key != 0) accepted += QChar(key);  // the handler put another character in its place
    }
  }
  return accepted;
}

bool TKeyPressFilter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::InputMethod) {
    auto* im = static_cast<QInputMethodEvent*>(event);
    if (IsEnding() || im->commitString().isEmpty()) return false;
    bool refused = false;
    const QString accepted = Judge(watched, im->commitString(), refused);
    if (refused) im->setCommitString(accepted, im->replacementStart(), im->replacementLength());
    return false;
  }
  if (event->type() != QEvent::KeyPress) return false;
  if (IsEnding()) return true;
  auto* key_event = static_cast<QKeyEvent*>(event);
  const bool backspace = key_event->text() == QStringLiteral("\b");
  if (!backspace && !InsertsText(*key_event)) return false;  // navigation keys and shortcuts
  // A key event may carry several characters (compose sequences,
  // compressed key events): each one goes through the handler.
  bool refused = false;
  const QString accepted = Judge(watched, key_event->text(), refused);
  if (!refused) return false;  // the line edit inserts them, whatever the modifiers
  if (auto* edit = qobject_cast<QLineEdit*>(watched); edit != nullptr && !accepted.isEmpty()) {
    edit->insert(accepted);
  }
  return true;
}

}  // namespace korvane
