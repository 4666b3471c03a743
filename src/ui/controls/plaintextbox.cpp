#include "ui/controls/plaintextbox.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "numeric/numbertext.h"
#include "ui/controls/balloon.h"

namespace korvane {
namespace {

// The text a paste or a drop inserts: the data's plain text, or nothing.
QString PlainTextOf(const QMimeData* source) {
  if (source == nullptr || !source->hasText()) return {};
  return source->text();
}

// At most n code units of text, no surrogate pair split.
QString FrontOf(const QString& text, qsizetype n) {
  if (text.size() <= n) return text;
  if (n > 0 && text[n - 1].isHighSurrogate()) --n;
  return text.left(n);
}

// Whether a block holds a run of more than kLongRunChars characters
// without a blank.
bool HasLongRun(const QTextBlock& block) {
  if (block.length() <= TPlainTextBox::kLongRunChars) return false;
  const QString text = block.text();
  qsizetype run = 0;
  for (const QChar c : text) {
    run = c.isSpace() ? 0 : run + 1;
    if (run > TPlainTextBox::kLongRunChars) return true;
  }
  return false;
}

}  // namespace

// The box's own document layout: Qt's plain-text layout, told of every
// change of the text before it lays the change out.
class TPlainTextBox::TLayout : public QPlainTextDocumentLayout {
 public:
  TLayout(QTextDocument* document, TPlainTextBox& box)
      : QPlainTextDocumentLayout(document), box_(box) {}

 protected:
  void documentChanged(int from, int chars_removed, int chars_added) override {
    if (!inside_) {
      inside_ = true;
      box_.BeforeLayoutOf(from, chars_added);
      inside_ = false;
    }
    QPlainTextDocumentLayout::documentChanged(from, chars_removed, chars_added);
  }

 private:
  TPlainTextBox& box_;
  bool inside_ = false;  // a change of the wrap mode comes back here
};

TPlainTextBox::TPlainTextBox(QWidget* parent) : QPlainTextEdit(parent) {
  auto* text = new QTextDocument(this);
  text->setDocumentLayout(new TLayout(text, *this));
  setDocument(text);
}

QString TPlainTextBox::FullNote() {
  return QStringLiteral("This box holds at most %1 characters: the rest was not inserted.")
      .arg(QString::fromStdString(FormatFixed(static_cast<double>(kMaxChars), 0)));
}

void TPlainTextBox::BeforeLayoutOf(int from, int chars_added) {
  const QTextDocument* text = document();
  bool long_run = false;
  if (wrapping_anywhere_) {
    // Back to word wrapping only once no block has a long run.
    for (QTextBlock block = text->begin(); block.isValid() && !long_run; block = block.next()) {
      long_run = HasLongRun(block);
    }
  } else {
    const QTextBlock last = text->findBlock(from + chars_added);
    for (QTextBlock block = text->findBlock(from); block.isValid() && !long_run;
         block = block.next()) {
      long_run = HasLongRun(block);
      if (block == last) break;
    }
  }
  if (long_run == wrapping_anywhere_) return;
  wrapping_anywhere_ = long_run;
  setWordWrapMode(long_run ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere);
}

qsizetype TPlainTextBox::Room() const {
  const QTextCursor cursor = textCursor();
  const qsizetype held = document()->characterCount() - 1;  // without the closing separator
  const qsizetype selected = cursor.selectionEnd() - cursor.selectionStart();
  return std::max<qsizetype>(0, kMaxChars - (held - selected));
}

void TPlainTextBox::SayFull() { TBalloon::ShowAt(*this, FullNote()); }

bool TPlainTextBox::canInsertFromMimeData(const QMimeData* source) const {
  return !isReadOnly() && !PlainTextOf(source).isEmpty();
}

void TPlainTextBox::insertFromMimeData(const QMimeData* source) {
  if (isReadOnly()) return;
  QString text = PlainTextOf(source);
  if (text.isEmpty()) return;
  if (const qsizetype room = Room(); text.size() > room) {
    text = FrontOf(text, room);
    SayFull();
    if (text.isEmpty()) return;
  }
  // At the cursor, replacing the selection, as one step to undo; a drop has
  // already put the cursor where the text goes.
  insertPlainText(text);
  // A drop is still inside Qt's edit step here, its layout not yet up to
  // date: the cursor is scrolled into view once the event is done.
  QMetaObject::invokeMethod(
      this, [this] { ensureCursorVisible(); }, Qt::QueuedConnection);
}

QMimeData* TPlainTextBox::createMimeDataFromSelection() const {
  auto* out = new QMimeData;
  // A selection spanning lines has U+2029 between paragraphs.
  QString text = textCursor().selectedText();
  text.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
  out->setText(text);
  return out;
}

void TPlainTextBox::keyPressEvent(QKeyEvent* event) {
  // What typing would insert: a new line, or the key's printable text.
  const bool new_line = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  const QString typed = event->text();
  const bool shortcut =
      (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == Qt::ControlModifier;
  const bool inserts = new_line || (!typed.isEmpty() && typed.front().isPrint() && !shortcut);
  if (inserts && !isReadOnly() && Room() < (new_line ? 1 : typed.size())) {
    event->accept();
    SayFull();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

void TPlainTextBox::inputMethodEvent(QInputMethodEvent* event) {
  const QString commit = event->commitString();
  if (const qsizetype room = Room(); !isReadOnly() && commit.size() > room) {
    event->setCommitString(FrontOf(commit, room), event->replacementStart(),
                           event->replacementLength());
    SayFull();
  }
  QPlainTextEdit::inputMethodEvent(event);
}

}  // namespace korvane
