#include "ui/controls/plaintextbox.h"

#include <QMimeData>
#include <QTextCursor>

namespace korvane {
namespace {

// The text a paste or a drop inserts: the data's plain text, or nothing.
QString PlainTextOf(const QMimeData* source) {
  if (source == nullptr || !source->hasText()) return {};
  return source->text();
}

}  // namespace

TPlainTextBox::TPlainTextBox(QWidget* parent) : QPlainTextEdit(parent) {}

bool TPlainTextBox::canInsertFromMimeData(const QMimeData* source) const {
  return !isReadOnly() && !PlainTextOf(source).isEmpty();
}

void TPlainTextBox::insertFromMimeData(const QMimeData* source) {
  if (isReadOnly()) return;
  const QString text = PlainTextOf(source);
  if (text.isEmpty()) return;
  // At the cursor, replacing the selection, as one step to undo; a drop has
  // already put the cursor where the text goes.
  insertPlainText(text);
  ensureCursorVisible();
}

QMimeData* TPlainTextBox::createMimeDataFromSelection() const {
  auto* out = new QMimeData;
  // A selection spanning lines has U+2029 between paragraphs.
  QString text = textCursor().selectedText();
  text.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
  out->setText(text);
  return out;
}

}  // namespace korvane
