#include "ui/accessibility/accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeySequence>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

#include "ui/longedit/longedit.h"

namespace korvane {
namespace {

constexpr const char* kResultFieldProperty = "korvaneResultField";

bool IsResultField(const QObject& field) { return field.property(kResultFieldProperty).toBool(); }

TAnnouncer* AnnouncerOf(const QObject* window) {
  return window->findChild<TAnnouncer*>(QString(), Qt::FindDirectChildrenOnly);
}

// A plain top-level widget: a window, listing its announcer as its last
// child so that the notification has a place in the tree.
class TWindowAccessible : public QAccessibleWidget {
 public:
  explicit TWindowAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}

  int childCount() const override {
    return QAccessibleWidget::childCount() + (AnnouncerOf(object()) != nullptr ? 1 : 0);
  }
  QAccessibleInterface* child(int index) const override {
    TAnnouncer* announcer = AnnouncerOf(object());
    if (announcer != nullptr && index == QAccessibleWidget::childCount()) {
      return QAccessible::queryAccessibleInterface(announcer);
    }
    return QAccessibleWidget::child(index);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    TAnnouncer* announcer = AnnouncerOf(object());
    if (announcer != nullptr && child != nullptr && child->object() == announcer) {
      return QAccessibleWidget::childCount();
    }
    return QAccessibleWidget::indexOfChild(child);
  }
};

// An editable combo box: named by its accessible name (its caption), its
// value the current text; the list and the text field are its children.
class TComboBoxAccessible : public QAccessibleWidget {
 public:
  explicit TComboBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

  int childCount() const override { return Box()->isEditable() ? 2 : 1; }
  QAccessibleInterface* child(int index) const override {
    if (index == 0) return QAccessible::queryAccessibleInterface(Box()->view());
    if (index == 1 && Box()->isEditable()) {
      return QAccessible::queryAccessibleInterface(Box()->lineEdit());
    }
    return nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    if (child == nullptr) return -1;
    if (child->object() == Box()->view()) return 0;
    if (Box()->isEditable() && child->object() == Box()->lineEdit()) return 1;
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {  // screen coordinates
    if (!Box()->isEditable()) return nullptr;
    const QLineEdit* edit = Box()->lineEdit();
    return edit->rect().contains(edit->mapFromGlobal(QPoint(x, y))) ? child(1) : nullptr;
  }
  QAccessibleInterface* focusChild() const override {
    return Box()->isEditable() ? child(1) : nullptr;
  }
  QString text(QAccessible::Text t) const override {
    switch (t) {
      case QAccessible::Value:
        return Box()->currentText();
      case QAccessible::Accelerator:
        return QKeySequence(Qt::Key_Down).toString(QKeySequence::NativeText);
      default:
        return QAccessibleWidget::text(t);
    }
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.expandable = true;
    s.expanded = Box()->view()->isVisible();
    s.editable = Box()->isEditable();
    return s;
  }
  QStringList actionNames() const override {
    return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
  }
  void doAction(const QString& action) override {
    if (action == showMenuAction() || action == pressAction()) {
      if (Box()->view()->isVisible()) {
        Box()->hidePopup();
      } else {
        Box()->showPopup();
      }
      return;
    }
    QAccessibleWidget::doAction(action);
  }
  QStringList keyBindingsForAction(const QString& /*action*/) const override { return {}; }

 private:
  QComboBox* Box() const { return static_cast<QComboBox*>(object()); }
};

// A one-line field of a window: an entry field the user edits, or a result
// field (disabled) that only handlers write.
class TFieldAccessible : public QAccessibleWidget,
                         public QAccessibleTextInterface,
                         public QAccessibleEditableTextInterface {
 public:
  explicit TFieldAccessible(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (t == QAccessible::EditableTextInterface && !IsResult()) {
      return static_cast<QAccessibleEditableTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(t);
  }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Value ? Edit()->text() : QAccessibleWidget::text(t);
  }
  void setText(QAccessible::Text t, const QString& text) override {
    if (t == QAccessible::Value && !IsResult()) {
      Edit()->setText(text);
    } else {
      QAccessibleWidget::setText(t, text);
    }
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = !IsResult();
    s.readOnly = IsResult();
    s.selectableText = !IsResult();
    return s;
  }

  // Text.
  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index != 0 || !Edit()->hasSelectedText()) return;
    *start = Edit()->selectionStart();
    *end = Edit()->selectionEnd();
  }
  int selectionCount() const override { return Edit()->hasSelectedText() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int /*index*/) override {
    if (!IsResult()) Edit()->deselect();
  }
  void setSelection(int /*index*/, int start, int end) override {
    if (!IsResult()) Edit()->setSelection(start, end - start);
  }
  int cursorPosition() const override { return Edit()->cursorPosition(); }
  void setCursorPosition(int position) override {
    if (!IsResult()) Edit()->setCursorPosition(position);
  }
  QString text(int start, int end) const override { return Edit()->text().mid(start, end - start); }
  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                       int* end) const override {
    // Qt 6.4's own boundary search never returns for a word or a sentence at
    // the end of the text; the last character's word or sentence is meant.
    const int count = characterCount();
    if (offset == -2) offset = cursorPosition();
    if (offset == -1) offset = count;
    if (count > 0 && offset == count &&
        (type == QAccessible::WordBoundary || type == QAccessible::SentenceBoundary)) {
      offset = count - 1;
    }
    return QAccessibleTextInterface::textAtOffset(offset, type, start, end);
  }
  int characterCount() const override { return static_cast<int>(Edit()->text().size()); }
  QRect characterRect(int offset) const override {
    // Measured from the cursor, whose place Qt gives, so that a scrolled
    // text comes out right too.
    const QLineEdit* edit = Edit();
    const QString text = edit->text();
    const int cursor_position = edit->cursorPosition();
    // Characters far from the cursor are off the field anyway; measuring
    // the way to them would lay out a long text.
    constexpr int kFarthest = 4096;
    if (offset < 0 || offset >= text.size() || std::abs(offset - cursor_position) > kFarthest) {
      return {};
    }
    const QFontMetrics metrics = edit->fontMetrics();
    const QRect cursor = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const int from = std::min(offset, cursor_position);
    const int between =
        metrics.horizontalAdvance(text.mid(from, std::abs(offset - cursor_position)));
    const int x = cursor.x() + (offset < cursor_position ? -between : between);
    const QRect local(x, cursor.y(), metrics.horizontalAdvance(text.at(offset)), cursor.height());
    return QRect(edit->mapToGlobal(local.topLeft()), local.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    return Edit()->cursorPositionAt(Edit()->mapFromGlobal(point));
  }
  void scrollToSubstring(int start, int /*end*/) override { setCursorPosition(start); }
  QString attributes(int /*offset*/, int* start, int* end) const override {
    // One run over the whole text: no text attributes.
    *start = 0;
    *end = characterCount();
    return {};
  }

  // Editable text.
  void deleteText(int start, int end) override { replaceText(start, end, QString()); }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  void replaceText(int start, int end, const QString& text) override {
    Edit()->setText(Edit()->text().replace(start, end - start, text));
  }

 private:
  QLineEdit* Edit() const { return static_cast<QLineEdit*>(object()); }
  // Asked each time: a field is marked when it is made, which may come
  // after the first question.
  bool IsResult() const { return IsResultField(*object()); }
};

class TAnnouncerAccessible : public QAccessibleObject {
 public:
  explicit TAnnouncerAccessible(TAnnouncer* announcer) : QAccessibleObject(announcer) {}

  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(object()->parent());
  }
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? static_cast<TAnnouncer*>(object())->Message() : QString();
  }
  QAccessible::Role role() const override { return QAccessible::Notification; }
  QAccessible::State state() const override { return {}; }
};

// Qt asks the factories for each class of an object, the most derived
// first, and its own factory answers for Qt's classes; so these answer at
// the first question, by what the object is. Whether a field is a result
// is asked of the field each time (MarkResultField).
QAccessibleInterface* Factory(const QString& classname, QObject* object) {
  if (object == nullptr || classname != QLatin1String(object->metaObject()->className())) {
    return nullptr;
  }
  if (auto* announcer = qobject_cast<TAnnouncer*>(object)) {
    return new TAnnouncerAccessible(announcer);
  }
  // An entry or result field, or the text field of a combo box: in long
  // mode Qt's own interface would take it for a password field (it shows no
  // text of its own then).
  if (auto* edit = qobject_cast<TLongLineEdit*>(object)) {
    return new TFieldAccessible(edit);
  }
  if (auto* box = qobject_cast<QComboBox*>(object)) return new TComboBoxAccessible(box);
  // A window class of its own straight on QWidget (dialogs and main windows
  // have their roles from Qt).
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget != nullptr && widget->isWindow() &&
      widget->metaObject()->superClass() == &QWidget::staticMetaObject) {
    return new TWindowAccessible(widget);
  }
  return nullptr;
}

}  // namespace

void MarkResultField(QLineEdit& field) { field.setProperty(kResultFieldProperty, true); }

void InstallAccessibleInterfaces() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(Factory);
}

TAnnouncer& TAnnouncer::Of(QWidget& window) {
  TAnnouncer* announcer = AnnouncerOf(&window);
  return announcer != nullptr ? *announcer : *new TAnnouncer(&window);
}

void TAnnouncer::Say(const QString& part) {
  if (pending_.isEmpty()) QMetaObject::invokeMethod(this, &TAnnouncer::Show, Qt::QueuedConnection);
  pending_ << part;
}

void TAnnouncer::Show() {
  message_ = pending_.join("; ");
  pending_.clear();
  QAccessibleEvent event(this, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&event);
}

void AnnounceResult(const QLineEdit& field) {
  // Results written while the window is built are not news.
  if (!QAccessible::isActive() || !field.window()->isVisible()) return;
  QString message = field.accessibleName() + ' ' + field.text();
  if (!field.accessibleDescription().isEmpty()) message += ' ' + field.accessibleDescription();
  TAnnouncer::Of(*field.window()).Say(message);
}

}  // namespace korvane
