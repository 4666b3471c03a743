#include "ui/accessibility/accessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

#include "ui/longedit/longedit.h"

namespace korvane {
namespace {

constexpr const char* kResultFieldProperty = "korvaneResultField";
// The plain object between a window and its announcer, read as the
// window's status bar.
constexpr const char* kStatusBarName = "korvaneStatusBar";
// The plain object in the announcer that reads as the label with its text.
constexpr const char* kAnnouncementTextName = "korvaneAnnouncementText";

QObject* StatusBarOf(const QObject* window) {
  return window->findChild<QObject*>(kStatusBarName, Qt::FindDirectChildrenOnly);
}

bool IsResultField(const QObject& field) { return field.property(kResultFieldProperty).toBool(); }

// The text field whose focus is coming or going, while Qt handles that.
const QObject* focus_moving_field = nullptr;

TAnnouncer* AnnouncerOf(const QObject* window) {
  const QObject* bar = StatusBarOf(window);
  return bar != nullptr ? bar->findChild<TAnnouncer*>(QString(), Qt::FindDirectChildrenOnly)
                        : nullptr;
}

// A plain top-level widget: a window, listing its status bar (which holds
// the announcer) as its last child so that the notification has a place in
// the tree.
class TWindowAccessible : public QAccessibleWidget {
 public:
  explicit TWindowAccessible(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}

  int childCount() const override {
    return QAccessibleWidget::childCount() + (StatusBarOf(object()) != nullptr ? 1 : 0);
  }
  QAccessibleInterface* child(int index) const override {
    QObject* bar = StatusBarOf(object());
    if (bar != nullptr && index == QAccessibleWidget::childCount()) {
      return QAccessible::queryAccessibleInterface(bar);
    }
    return QAccessibleWidget::child(index);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    QObject* bar = StatusBarOf(object());
    if (bar != nullptr && child != nullptr && child->object() == bar) {
      return QAccessibleWidget::childCount();
    }
    return QAccessibleWidget::indexOfChild(child);
  }
  // A point of the window is never on the hidden status bar, though its
  // rectangle is the window's.
  QAccessibleInterface* childAt(int x, int y) const override {
    for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
      QAccessibleInterface* control = QAccessibleWidget::child(i);
      if (control != nullptr && !control->state().invisible && control->rect().contains(x, y)) {
        return control;
      }
    }
    return nullptr;
  }
};

// An editable combo box: named by its accessible name (its caption), its
// value the current text; the list and the text field are its children. Its
// text is its text field's, so that a screen reader's review of the window,
// which reads a combo box as one piece, reads its value beside its caption
// label and not its name a second time.
class TComboBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit TComboBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface && Edit() != nullptr) {
      return static_cast<QAccessibleTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(t);
  }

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

  // Text: the text field's, as its own interface gives it.
  void selection(int index, int* start, int* end) const override {
    Edit()->selection(index, start, end);
  }
  int selectionCount() const override { return Edit()->selectionCount(); }
  void addSelection(int start, int end) override { Edit()->addSelection(start, end); }
  void removeSelection(int index) override { Edit()->removeSelection(index); }
  void setSelection(int index, int start, int end) override {
    Edit()->setSelection(index, start, end);
  }
  int cursorPosition() const override { return Edit()->cursorPosition(); }
  void setCursorPosition(int position) override { Edit()->setCursorPosition(position); }
  QString text(int start, int end) const override { return Edit()->text(start, end); }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                           int* end) const override {
    return Edit()->textBeforeOffset(offset, type, start, end);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                          int* end) const override {
    return Edit()->textAfterOffset(offset, type, start, end);
  }
  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                       int* end) const override {
    return Edit()->textAtOffset(offset, type, start, end);
  }
  int characterCount() const override { return Edit()->characterCount(); }
  QRect characterRect(int offset) const override { return Edit()->characterRect(offset); }
  int offsetAtPoint(const QPoint& point) const override { return Edit()->offsetAtPoint(point); }
  void scrollToSubstring(int start, int end) override { Edit()->scrollToSubstring(start, end); }
  QString attributes(int offset, int* start, int* end) const override {
    return Edit()->attributes(offset, start, end);
  }

 private:
  QComboBox* Box() const { return static_cast<QComboBox*>(object()); }
  QAccessibleTextInterface* Edit() const {
    if (!Box()->isEditable()) return nullptr;
    QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(Box()->lineEdit());
    return edit != nullptr ? edit->textInterface() : nullptr;
  }
};

// A one-line field of a window: an entry field the user edits, or a result
// field (disabled) that only handlers write.
class TFieldAccessible : public QAccessibleWidget,
                         public QAccessibleTextInterface,
                         public QAccessibleEditableTextInterface {
 public:
  explicit TFieldAccessible(QLineEdit* edit) : QAccessibleWidget(edit, QAccessible::EditableText) {}

  // What a field tells while its focus comes or goes Qt does not send
  // (TFocusMoveFilter).
  bool isValid() const override {
    return object() != focus_moving_field && QAccessibleWidget::isValid();
  }

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (t == QAccessible::EditableTextInterface && !IsResult()) {
      return static_cast<QAccessibleEditableTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(t);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return Edit()->text();
    // The text field of a combo box is the box to a screen reader that
    // follows its caret ("Where am I" there): the box's name and unit.
    if ((t == QAccessible::Name || t == QAccessible::Description) &&
        Edit()->accessibleName().isEmpty()) {
      if (const auto* box = qobject_cast<const QComboBox*>(Edit()->parentWidget())) {
        return t == QAccessible::Name ? box->accessibleName() : box->accessibleDescription();
      }
    }
    // A screen reader (Orca 43) says nothing of the text of an empty field
    // it enters; the description says it, before the unit.
    if (t == QAccessible::Description && Edit()->text().isEmpty()) {
      const QString description = QAccessibleWidget::text(t);
      return description.isEmpty() ? QStringLiteral("empty")
                                   : QStringLiteral("empty. ") + description;
    }
    return QAccessibleWidget::text(t);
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

// A framed panel: its title is text on the screen, which a screen reader's
// review of the window reads in its place above the panel's controls (Qt
// 6.4's interface gives the title only as the panel's name, which the
// review passes by).
class TPanelAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit TPanelAccessible(QGroupBox* box) : QAccessibleWidget(box, QAccessible::Grouping) {}

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && Box()->accessibleName().isEmpty()) return Box()->title();
    return QAccessibleWidget::text(t);
  }

  // Text: the title, read-only.
  void selection(int /*index*/, int* start, int* end) const override { *start = *end = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int /*start*/, int /*end*/) override {}
  void removeSelection(int /*index*/) override {}
  void setSelection(int /*index*/, int /*start*/, int /*end*/) override {}
  int cursorPosition() const override { return 0; }
  void setCursorPosition(int /*position*/) override {}
  QString text(int start, int end) const override { return Title().mid(start, end - start); }
  int characterCount() const override { return static_cast<int>(Title().size()); }
  QRect characterRect(int offset) const override {
    const QString title = Title();
    if (offset < 0 || offset >= title.size()) return {};
    const QFontMetrics metrics = Box()->fontMetrics();
    const QRect label = LabelRect();
    const QRect local(label.left() + metrics.horizontalAdvance(title.left(offset)), label.top(),
                      metrics.horizontalAdvance(title.at(offset)), label.height());
    return QRect(Box()->mapToGlobal(local.topLeft()), local.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint local = Box()->mapFromGlobal(point);
    const QRect label = LabelRect();
    if (!label.contains(local)) return -1;
    const QFontMetrics metrics = Box()->fontMetrics();
    const QString title = Title();
    for (int i = 0; i < title.size(); ++i) {
      if (label.left() + metrics.horizontalAdvance(title.left(i + 1)) > local.x()) return i;
    }
    return static_cast<int>(title.size()) - 1;
  }
  void scrollToSubstring(int /*start*/, int /*end*/) override {}
  QString attributes(int /*offset*/, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

 private:
  QGroupBox* Box() const { return static_cast<QGroupBox*>(object()); }
  QString Title() const { return Box()->title(); }
  // Where the style draws the title, in the box's coordinates.
  QRect LabelRect() const {
    const QGroupBox* box = Box();
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.textAlignment = box->alignment();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    if (box->isFlat()) option.features |= QStyleOptionFrame::Flat;
    return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel,
                                        box);
  }
};

// The plain widget that holds a panel's controls: a filler without a name.
// Qt names a widget in a group box by the box's title, which makes the
// panel look to a screen reader (Orca 43) like a mere wrapper of its one
// child, so that it never says the panel's caption when the focus enters.
class TPanelClientAccessible : public QAccessibleWidget {
 public:
  explicit TPanelClientAccessible(QWidget* client)
      : QAccessibleWidget(client, QAccessible::Client) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return widget()->accessibleName();
    return QAccessibleWidget::text(t);
  }
};

// A multi-line text box (the credits). Qt 6.4's own interface places each
// character by its paragraph's layout alone, so every paragraph seems to
// start at the top: a screen reader's review of the window reads lines of
// different paragraphs as one ("... inventor of the Two more articles
// ..."), and it asks for a place past the end. Here a character is where
// the box's cursor would stand before it, and a line is a line on the
// screen.
class TTextBoxAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
 public:
  explicit TTextBoxAccessible(QPlainTextEdit* box)
      : QAccessibleWidget(box, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (t == QAccessible::EditableTextInterface && !Box()->isReadOnly()) {
      return static_cast<QAccessibleEditableTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(t);
  }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Value ? Box()->toPlainText() : QAccessibleWidget::text(t);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.multiLine = true;
    s.editable = !Box()->isReadOnly();
    s.readOnly = Box()->isReadOnly();
    s.selectableText = true;
    return s;
  }

  // Text.
  void selection(int index, int* start, int* end) const override {
    const QTextCursor cursor = Box()->textCursor();
    *start = *end = 0;
    if (index != 0 || !cursor.hasSelection()) return;
    *start = cursor.selectionStart();
    *end = cursor.selectionEnd();
  }
  int selectionCount() const override { return Box()->textCursor().hasSelection() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int /*index*/) override {
    QTextCursor cursor = Box()->textCursor();
    cursor.clearSelection();
    Box()->setTextCursor(cursor);
  }
  void setSelection(int /*index*/, int start, int end) override {
    QTextCursor cursor = CursorAt(start);
    cursor.setPosition(Bounded(end), QTextCursor::KeepAnchor);
    Box()->setTextCursor(cursor);
  }
  int cursorPosition() const override { return Box()->textCursor().position(); }
  void setCursorPosition(int position) override { Box()->setTextCursor(CursorAt(position)); }
  // Of the range only, and the count without the text: a pasted text may
  // be long, and a review asks for one character at a time.
  QString text(int start, int end) const override {
    QTextCursor range = CursorAt(start);
    range.setPosition(Bounded(end), QTextCursor::KeepAnchor);
    return range.selectedText().replace(QChar::ParagraphSeparator, u'\n');
  }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                           int* end) const override {
    if (type != QAccessible::LineBoundary) {
      return QAccessibleTextInterface::textBeforeOffset(offset, type, start, end);
    }
    int line_start = 0;
    int line_end = 0;
    LineAt(Offset(offset), &line_start, &line_end);
    if (line_start == 0) {
      *start = *end = 0;
      return {};
    }
    return LineText(line_start - 1, start, end);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                          int* end) const override {
    if (type != QAccessible::LineBoundary) {
      return QAccessibleTextInterface::textAfterOffset(offset, type, start, end);
    }
    int line_start = 0;
    int line_end = 0;
    LineAt(Offset(offset), &line_start, &line_end);
    if (line_end >= characterCount()) {
      *start = *end = characterCount();
      return {};
    }
    return LineText(line_end, start, end);
  }
  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                       int* end) const override {
    if (type != QAccessible::LineBoundary) {
      return QAccessibleTextInterface::textAtOffset(Offset(offset), type, start, end);
    }
    return LineText(Offset(offset), start, end);
  }
  int characterCount() const override { return Box()->document()->characterCount() - 1; }
  QRect characterRect(int offset) const override {
    if (offset < 0 || offset >= characterCount()) return {};
    const QPlainTextEdit* box = Box();
    const QRect before = box->cursorRect(CursorAt(offset));
    const QString character = text(offset, offset + 1);
    const int width =
        character == QLatin1String("\n") ? 0 : box->fontMetrics().horizontalAdvance(character);
    return QRect(box->viewport()->mapToGlobal(before.topLeft()), QSize(width, before.height()));
  }
  int offsetAtPoint(const QPoint& point) const override {
    const QPoint local = Box()->viewport()->mapFromGlobal(point);
    if (!Box()->viewport()->rect().contains(local)) return -1;
    return Box()->cursorForPosition(local).position();
  }
  void scrollToSubstring(int start, int /*end*/) override {
    // Shows the place, the user's cursor kept where it is.
    if (Box()->viewport()->rect().contains(Box()->cursorRect(CursorAt(start)))) return;
    const QTextCursor kept = Box()->textCursor();
    Box()->setTextCursor(CursorAt(start));
    Box()->ensureCursorVisible();
    Box()->setTextCursor(kept);
  }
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
    QTextCursor cursor = CursorAt(start);
    cursor.setPosition(Bounded(end), QTextCursor::KeepAnchor);
    cursor.insertText(text);
  }

 private:
  QPlainTextEdit* Box() const { return static_cast<QPlainTextEdit*>(object()); }
  int Bounded(int offset) const { return std::clamp(offset, 0, characterCount()); }
  // -2 is the cursor, -1 the end.
  int Offset(int offset) const {
    if (offset == -2) return cursorPosition();
    if (offset == -1) return characterCount();
    return Bounded(offset);
  }
  QTextCursor CursorAt(int offset) const {
    QTextCursor cursor(Box()->document());
    cursor.setPosition(Bounded(offset));
    return cursor;
  }
  // The line on the screen that holds offset: [start, end), the line break
  // that ends a paragraph with its last line.
  void LineAt(int offset, int* start, int* end) const {
    const QTextBlock block = Box()->document()->findBlock(offset);
    const int in_block = offset - block.position();
    const QTextLayout* layout = block.layout();
    const QTextLine line = layout != nullptr ? layout->lineForTextPosition(in_block) : QTextLine();
    if (!line.isValid()) {  // not laid out: the paragraph
      *start = block.position();
      *end = block.position() + block.length();
    } else {
      *start = block.position() + line.textStart();
      *end = block.position() + line.textStart() + line.textLength();
      if (line.lineNumber() == layout->lineCount() - 1) *end = block.position() + block.length();
    }
    *end = std::min(*end, characterCount());
  }
  QString LineText(int offset, int* start, int* end) const {
    LineAt(offset, start, end);
    return text(*start, *end);
  }
};

// The window's rectangle on the screen, which the status bar and its
// notification give as theirs: a screen reader asks every object of a
// window where it is (Qt offers no place for an object that is no widget).
QRect WindowRect(const QObject* window) {
  const auto* widget = qobject_cast<const QWidget*>(window);
  if (widget == nullptr) return {};
  return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// The hidden status bar of a window, holding the announcer. A screen reader
// (Orca 43) speaks a notification with its role, "notification", before
// what it says, unless the notification is part of a status bar.
class TStatusBarAccessible : public QAccessibleObject {
 public:
  explicit TStatusBarAccessible(QObject* bar) : QAccessibleObject(bar) {}

  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(object()->parent());
  }
  int childCount() const override { return Announcer() != nullptr ? 1 : 0; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 && Announcer() != nullptr ? QAccessible::queryAccessibleInterface(Announcer())
                                                : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child != nullptr && child->object() != nullptr && child->object() == Announcer() ? 0
                                                                                            : -1;
  }
  QString text(QAccessible::Text /*t*/) const override { return {}; }
  QRect rect() const override { return WindowRect(object()->parent()); }
  QAccessible::Role role() const override { return QAccessible::StatusBar; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.invisible = true;
    return s;
  }

 private:
  TAnnouncer* Announcer() const {
    return object()->findChild<TAnnouncer*>(QString(), Qt::FindDirectChildrenOnly);
  }
};

// What the notification says: a label inside it. A screen reader (Orca
// 43) brailles a notification's label children and keeps them in its
// notification history; the notification's own name it only speaks, so the
// notification has none and the label carries the message.
class TAnnouncementTextAccessible : public QAccessibleObject {
 public:
  explicit TAnnouncementTextAccessible(QObject* text) : QAccessibleObject(text) {}

  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(object()->parent());
  }
  int childCount() const override { return 0; }
  QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
  int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? static_cast<TAnnouncer*>(object()->parent())->Message()
                                  : QString();
  }
  QRect rect() const override { return WindowRect(object()->parent()->parent()->parent()); }
  QAccessible::Role role() const override { return QAccessible::StaticText; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.invisible = true;
    return s;
  }
};

class TAnnouncerAccessible : public QAccessibleObject {
 public:
  explicit TAnnouncerAccessible(TAnnouncer* announcer) : QAccessibleObject(announcer) {}

  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(object()->parent());
  }
  int childCount() const override { return Text() != nullptr ? 1 : 0; }
  QAccessibleInterface* child(int index) const override {
    return index == 0 && Text() != nullptr ? QAccessible::queryAccessibleInterface(Text())
                                           : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child != nullptr && child->object() != nullptr && child->object() == Text() ? 0 : -1;
  }
  QString text(QAccessible::Text /*t*/) const override { return {}; }
  QRect rect() const override { return WindowRect(object()->parent()->parent()); }
  QAccessible::Role role() const override { return QAccessible::Notification; }
  // Never drawn: a review of the window passes it by. The notification is
  // spoken when it is shown all the same.
  QAccessible::State state() const override {
    QAccessible::State s;
    s.invisible = true;
    return s;
  }

 private:
  QObject* Text() const {
    return object()->findChild<QObject*>(kAnnouncementTextName, Qt::FindDirectChildrenOnly);
  }
};

// Qt's classes carry the Q prefix and no namespace; the program's own live
// in a namespace or are named otherwise.
bool IsQtClass(const QMetaObject& meta) {
  const QLatin1String name(meta.className());
  return name.size() > 1 && name[0] == 'Q' && QChar(name[1]).isUpper() &&
         !name.contains(QLatin1String("::"));
}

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
  if (object->metaObject() == &QObject::staticMetaObject &&
      object->objectName() == QLatin1String(kStatusBarName)) {
    return new TStatusBarAccessible(object);
  }
  if (object->metaObject() == &QObject::staticMetaObject &&
      object->objectName() == QLatin1String(kAnnouncementTextName) &&
      qobject_cast<TAnnouncer*>(object->parent()) != nullptr) {
    return new TAnnouncementTextAccessible(object);
  }
  // An entry or result field, or the text field of a combo box: in long
  // mode Qt's own interface would take it for a password field (it shows no
  // text of its own then).
  if (auto* edit = qobject_cast<TLongLineEdit*>(object)) {
    return new TFieldAccessible(edit);
  }
  if (auto* box = qobject_cast<QComboBox*>(object)) return new TComboBoxAccessible(box);
  if (auto* box = qobject_cast<QPlainTextEdit*>(object)) return new TTextBoxAccessible(box);
  if (auto* box = qobject_cast<QGroupBox*>(object)) return new TPanelAccessible(box);
  if (object->metaObject() == &QWidget::staticMetaObject &&
      qobject_cast<QGroupBox*>(object->parent()) != nullptr) {
    return new TPanelClientAccessible(static_cast<QWidget*>(object));
  }
  // A window class of the program's own straight on QWidget (dialogs and
  // main windows have their roles from Qt). Qt's own classes on QWidget (a
  // menu, a tool bar, a rubber band) Qt serves itself: a menu taken for a
  // window would lose its items.
  auto* widget = qobject_cast<QWidget*>(object);
  if (widget != nullptr && widget->isWindow() && !IsQtClass(*widget->metaObject()) &&
      widget->metaObject()->superClass() == &QWidget::staticMetaObject) {
    return new TWindowAccessible(widget);
  }
  return nullptr;
}

// Qt's line edit selects its text when the keyboard brings the focus in and
// drops the selection when the focus leaves, and it tells a screen reader
// of each change before Qt tells of the focus move: the reader (Orca 43)
// then speaks the text on entering a field twice ("50 selected. Impedance
// text. 50 selected. Ohm.") and "Text unselected." on leaving it. The move
// itself is presented with the selection as it is then; so a field tells
// nothing of its own while Qt handles its focus coming or going.
class TFocusMoveFilter : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if ((event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut) ||
        focus_moving_field != nullptr || !QAccessible::isActive()) {
      return false;
    }
    // A combo box hands its focus events to its text field itself.
    QObject* field = qobject_cast<TLongLineEdit*>(watched);
    if (auto* box = qobject_cast<QComboBox*>(watched); box != nullptr && box->isEditable()) {
      field = qobject_cast<TLongLineEdit*>(box->lineEdit());
    }
    if (field == nullptr) return false;
    // Handled here, once, the field muted meanwhile; Qt's focus
    // announcement follows after this returns.
    focus_moving_field = field;
    QCoreApplication::sendEvent(watched, event);
    focus_moving_field = nullptr;
    return true;
  }
};

// Qt asks the factories installed last first, and its own one for widgets
// comes with the QApplication object, after this kit's: so for an object
// of one of Qt's own classes (a plain QPlainTextEdit) Qt's factory would
// answer before this one. Once the first widget meets the
// application's event filters, the application is complete and no widget's
// interface has been asked for yet: this kit's factory moves to the end.
class TFactoryFirst : public QObject {
 public:
  using QObject::QObject;

  bool eventFilter(QObject* watched, QEvent* /*event*/) override {
    if (!watched->isWidgetType()) return false;
    QAccessible::removeFactory(Factory);
    QAccessible::installFactory(Factory);
    parent()->removeEventFilter(this);
    deleteLater();
    return false;
  }
};

}  // namespace

void MarkResultField(QLineEdit& field) { field.setProperty(kResultFieldProperty, true); }

void InstallAccessibleInterfaces() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(Factory);
  if (QCoreApplication* application = QCoreApplication::instance()) {
    application->installEventFilter(new TFocusMoveFilter(application));
    application->installEventFilter(new TFactoryFirst(application));
  }
}

TAnnouncer& TAnnouncer::Of(QWidget& window) {
  if (TAnnouncer* announcer = AnnouncerOf(&window)) return *announcer;
  QObject* bar = StatusBarOf(&window);
  if (bar == nullptr) {
    bar = new QObject(&window);
    bar->setObjectName(kStatusBarName);
  }
  auto* announcer = new TAnnouncer(bar);
  (new QObject(announcer))->setObjectName(kAnnouncementTextName);
  return *announcer;
}

void TAnnouncer::Say(const QString& part) {
  // One event may ask twice for the same news (a result that changed and
  // is then repeated on purpose): it is said once, where it was last asked
  // for, so that repeated results keep the order they are asked in.
  if (pending_.isEmpty()) QMetaObject::invokeMethod(this, &TAnnouncer::Show, Qt::QueuedConnection);
  pending_.removeAll(part);
  pending_ << part;
}

void TAnnouncer::Show() {
  message_ = pending_.join("; ");
  pending_.clear();
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  // Qt's own announcement, which screen readers speak as it is.
  QAccessibleAnnouncementEvent event(parent()->parent(), message_);
#else
  // Before Qt 6.8: a notification that is shown anew for each message, its
  // label renamed first (a screen reader keeps the names it has read).
  if (QObject* text = findChild<QObject*>(kAnnouncementTextName, Qt::FindDirectChildrenOnly)) {
    QAccessibleEvent renamed(text, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
  }
  QAccessibleEvent event(this, QAccessible::ObjectShow);
#endif
  QAccessible::updateAccessibility(&event);
}

namespace {

// "<name> <text> <unit>"; an empty text is said as such.
QString FieldNews(const QLineEdit& field, const QString& unit) {
  QString message = field.accessibleName() + ' ';
  message += field.text().isEmpty() ? QStringLiteral("empty") : field.text();
  if (!unit.isEmpty()) message += ' ' + unit;
  return message;
}

// Texts written while the window is built are not news.
bool Heard(const QWidget& field) { return QAccessible::isActive() && field.window()->isVisible(); }

}  // namespace

void AnnounceResult(const QLineEdit& field) {
  if (!Heard(field)) return;
  TAnnouncer::Of(*field.window()).Say(FieldNews(field, field.accessibleDescription()));
}

void AnnounceChangesFromElsewhere(QLineEdit& field, const QString& unit) {
  QObject::connect(&field, &QLineEdit::textChanged, &field, [&field, unit] {
    // The focused field's own changes a screen reader reads itself.
    if (field.hasFocus() || !Heard(field)) return;
    // Only the field's news: the change the user made ("15" in the gauge
    // box) a screen reader has said and brailled itself, and said again it
    // was heard twice. (With speech, the announcement may cut off the end
    // of that word; its braille line keeps it.)
    const QStringList news = {FieldNews(field, unit)};
    TAnnouncer::Of(*field.window()).Say(news.join("; "));
  });
}

}  // namespace korvane
