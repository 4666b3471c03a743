#include "ui/dialogs/messageview.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

namespace korvane {
namespace {

constexpr char16_t kFirstStrongIsolate = u'\u2068';
constexpr char16_t kPopDirectionalIsolate = u'\u2069';
// Longer messages, or ones with more lines or a word wider than the box,
// get the scrollable view.
constexpr qsizetype kShortMessageChars = 2000;
constexpr std::size_t kHeadLines = 6;  // lines the head label shows at most
// Characters kept at each end of a line cut for the head label: only its
// ends can show, and laying out all of it would cost its length.
constexpr qsizetype kCutEndChars = 200;
constexpr qsizetype kDisplayLineChars = 1000;  // characters per line of the view
constexpr int kViewLines = 8;                  // text lines the view shows
// Display lines the view keeps from each end of a longer message: it shows
// up to 2,000,000 characters, which take it about 0.1 s; more would cost
// time and memory with every megabyte and show nobody anything new.
constexpr std::size_t kViewEndLines = 1000;

// Where the user's text lies in the body; length < 0: there is none.
struct TSpan {
  qsizetype begin = 0;
  qsizetype length = -1;
  qsizetype end() const { return begin + length; }
};

TSpan QuotedUserText(QStringView body) {
  if (body.size() < 2 || body.front() != u'"') return {};
  const qsizetype close = body.lastIndexOf(u'"');
  if (close <= 0) return {};
  return {1, close - 1};
}

bool IsControl(char16_t c) {
  return c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == 0x2028 || c == 0x2029;
}

QString Sanitized(QStringView text) {
  QString out = text.toString();
  for (QChar& c : out) {
    if (IsControl(c.unicode())) c = QChar(u' ');
  }
  return out;
}

// The isolates that text opens stay inside it, and a PDI in it with nothing
// to close (which would close ours) becomes U+FFFD. Embeddings and
// overrides need nothing: our PDI ends them.
QString Balanced(QString text) {
  qsizetype open = 0;
  for (QChar& c : text) {
    const char16_t u = c.unicode();
    if (u >= 0x2066 && u <= kFirstStrongIsolate) {
      ++open;
    } else if (u == kPopDirectionalIsolate) {
      if (open == 0) {
        c = QChar(QChar::ReplacementCharacter);
      } else {
        --open;
      }
    }
  }
  text += QString(open, QChar(kPopDirectionalIsolate));
  return text;
}

QString Isolated(QStringView user) {
  return QChar(kFirstStrongIsolate) + Balanced(Sanitized(user)) + QChar(kPopDirectionalIsolate);
}

// At most n code units from the front or the back, no surrogate pair split.
QStringView Front(QStringView s, qsizetype n) {
  if (s.size() <= n) return s;
  if (n > 0 && s[n - 1].isHighSurrogate()) --n;
  return s.left(n);
}
QStringView Back(QStringView s, qsizetype n) {
  if (s.size() <= n) return s;
  qsizetype from = s.size() - n;
  if (s[from].isLowSurrogate()) ++from;
  return s.mid(from);
}

// The lines of the body, split at CR LF, LF or CR, but not inside the user's
// text: that stays on the first line.
std::vector<QStringView> Lines(QStringView body, TSpan user) {
  std::vector<QStringView> lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < body.size(); ++i) {
    if (user.length > 0 && i == user.begin) {
      i = user.end() - 1;
      continue;
    }
    const QChar c = body[i];
    if (c != u'\r' && c != u'\n') continue;
    lines.push_back(body.mid(start, i - start));
    if (c == u'\r' && i + 1 < body.size() && body[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  lines.push_back(body.mid(start));
  return lines;
}

// text, sanitized, cut to width pixels at its end or in its middle.
QString Cut(QStringView text, const QFontMetrics& metrics, int width, Qt::TextElideMode mode) {
  QString ends;
  if (text.size() <= 2 * kCutEndChars) {
    ends = Sanitized(text);
  } else if (mode == Qt::ElideMiddle) {
    ends =
        Sanitized(Front(text, kCutEndChars)) + QChar(0x2026) + Sanitized(Back(text, kCutEndChars));
  } else {
    ends = Sanitized(Front(text, 2 * kCutEndChars)) + QChar(0x2026);
  }
  return metrics.elidedText(ends, mode, width);
}

// A line of the head label cut to width: the user's text elided in its
// middle and isolated, the rest of the line cut at its end.
QString HeadLine(QStringView line, TSpan user, const QFontMetrics& metrics, int width) {
  if (user.length < 0) return Cut(line, metrics, width, Qt::ElideRight);
  const QString before = Sanitized(line.left(user.begin));
  const QString after = Cut(line.mid(user.end()), metrics, width / 2, Qt::ElideRight);
  const int room = width - metrics.horizontalAdvance(before + after);
  return before + QChar(kFirstStrongIsolate) +
         Balanced(Cut(line.mid(user.begin, user.length), metrics, room, Qt::ElideMiddle)) +
         QChar(kPopDirectionalIsolate) + after;
}

// A line as the head label shows a short message: whole, the user's text
// isolated.
QString WholeLine(QStringView line, TSpan user) {
  if (user.length < 0) return Sanitized(line);
  return Sanitized(line.left(user.begin)) + Isolated(line.mid(user.begin, user.length)) +
         Sanitized(line.mid(user.end()));
}

// A line of the view: text before the user's, a piece of the user's text,
// text after it. Views into the body.
struct TViewLine {
  QStringView before;
  QStringView user;
  QStringView after;
  bool isolated = false;  // user holds the user's text
  qsizetype size() const { return before.size() + user.size() + after.size(); }
};

// The body's lines as display lines of at most kDisplayLineChars each (the
// text around the user's text joins its first and last piece).
std::vector<TViewLine> ViewLines(const std::vector<QStringView>& lines, TSpan span) {
  std::vector<TViewLine> out;
  auto add_pieces = [&out](QStringView text, bool isolated) {
    do {
      const QStringView piece = Front(text, kDisplayLineChars);
      out.push_back({{}, piece, {}, isolated});
      text = text.mid(piece.size());
    } while (!text.isEmpty());
  };
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i == 0 && span.length >= 0) {
      add_pieces(lines[0].mid(span.begin, span.length), true);
      out.front().before = lines[0].left(span.begin);
      out.back().after = lines[0].mid(span.end());
    } else {
      add_pieces(lines[i], false);
    }
  }
  return out;
}

// The text of the view: all the lines, or for a very long message the
// first and the last kViewEndLines of them and a line that says how much
// is left out between them.
QString ViewText(const std::vector<TViewLine>& lines) {
  const std::size_t count = lines.size();
  const bool cut = count > 2 * kViewEndLines;
  QString out;
  out.reserve(static_cast<qsizetype>(std::min(count, 2 * kViewEndLines + 1)) *
              (kDisplayLineChars + 3));
  for (std::size_t i = 0; i < count; ++i) {
    if (cut && i == kViewEndLines) {
      qsizetype left_out = 0;
      for (; i < count - kViewEndLines; ++i) left_out += lines[i].size();
      out += QStringLiteral("\u2026 %1 characters left out \u2026\n").arg(left_out);
    }
    const TViewLine& line = lines[i];
    out += Sanitized(line.before);
    out += line.isolated ? Isolated(line.user) : Sanitized(line.user);
    out += Sanitized(line.after);
    if (i + 1 < count) out += u'\n';
  }
  return out;
}

bool WordsFit(QStringView line, const QFontMetrics& metrics, int width) {
  for (const QStringView word : line.tokenize(u' ')) {
    if (metrics.horizontalAdvance(word.toString()) > width) return false;
  }
  return true;
}

// The width QMessageBox gives a wrapped text: its limit of half the screen,
// at most 500 pixels, less the icon's column and the margins.
int TextWidth(const QMessageBox& box, const QGridLayout& grid) {
  const QScreen* screen = box.screen() != nullptr ? box.screen() : QGuiApplication::primaryScreen();
  const int limit = std::min(screen->availableGeometry().width() / 2, 500);
  const QMargins margins = grid.contentsMargins();
  const int spacing = std::max(0, grid.horizontalSpacing());
  int used = margins.left() + margins.right();
  const auto* icon = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label"));
  if (icon != nullptr && !icon->isHidden()) {
    used += icon->sizeHint().width() + 7 + 2 * spacing;  // QMessageBox's indent after the icon
  } else {
    used += 15 + spacing;  // its indent without one
  }
  return std::max(200, limit - used);
}

}  // namespace

void ShowMessageReadably(QMessageBox& box) {
  auto* own = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (own == nullptr || grid == nullptr || grid->indexOf(own) < 0) return;
  int row = 0;
  int column = 0;
  int rows = 1;
  int columns = 1;
  grid->getItemPosition(grid->indexOf(own), &row, &column, &rows, &columns);
  // Hidden explicitly, it stays hidden when the box shows its children.
  own->hide();

  const QString body = box.text();
  const TSpan user = QuotedUserText(body);
  const std::vector<QStringView> lines = Lines(body, user);
  const QFontMetrics metrics(own->font());
  const int width = TextWidth(box, *grid);
  const bool short_message = body.size() <= kShortMessageChars && lines.size() <= kHeadLines &&
                             std::all_of(lines.begin(), lines.end(), [&](QStringView line) {
                               return WordsFit(line, metrics, width);
                             });

  auto* view = new QWidget;
  view->setObjectName(QStringLiteral("MessageView"));
  auto* layout = new QVBoxLayout(view);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* head = new QLabel;
  head->setObjectName(QStringLiteral("MessageHead"));
  head->setTextFormat(Qt::PlainText);
  head->setFont(own->font());
  head->setAlignment(own->alignment());
  head->setContentsMargins(own->contentsMargins());
  head->setIndent(own->indent());
  head->setTextInteractionFlags(own->textInteractionFlags());
  QStringList shown;
  for (std::size_t i = 0; i < std::min(lines.size(), kHeadLines); ++i) {
    const TSpan span = i == 0 ? user : TSpan{};
    shown << (short_message ? WholeLine(lines[i], span) : HeadLine(lines[i], span, metrics, width));
  }
  head->setText(shown.join(u'\n'));
  layout->addWidget(head);
  if (short_message) {
    // As QMessageBox wraps its own label: once it is wider than the limit.
    if (head->sizeHint().width() > width) {
      head->setWordWrap(true);
      head->setMinimumWidth(width);
    }
  } else {
    auto* text = new QPlainTextEdit;
    text->setObjectName(QStringLiteral("MessageText"));
    text->setAccessibleName(QStringLiteral("Message"));
    text->setReadOnly(true);
    text->setUndoRedoEnabled(false);
    text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    text->setWordWrapMode(QTextOption::WrapAnywhere);
    text->setFont(own->font());
    text->setPlainText(ViewText(ViewLines(lines, user)));
    const int frame = 2 * text->frameWidth();
    const int margins = 2 * qRound(text->document()->documentMargin());
    text->setFixedHeight(metrics.lineSpacing() * kViewLines + frame + margins);
    text->setMinimumWidth(width);
    layout->addWidget(text);
  }
  grid->addWidget(view, row, column, rows, columns);
}

}  // namespace korvane
