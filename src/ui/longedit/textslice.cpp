#include "ui/longedit/textslice.h"

#include <QPainter>
#include <QPalette>
#include <algorithm>

#include "ui/longedit/textstops.h"

namespace korvane {
namespace {

// Characters laid out at a time: a field shows a few dozen, and a layout of
// this many takes about 0.15 ms. The visible part never reaches a cut end:
// the cursor is in view and in the slice, and a new slice has it in the
// middle.
constexpr qsizetype kSliceChars = 2048;

}  // namespace

void TTextSlice::SetFormat(const QFont& font, Qt::LayoutDirection direction) {
  if (font == font_ && direction == direction_) return;
  font_ = font;
  direction_ = direction;
  laid_out_ = false;
}

void TTextSlice::Reset() {
  laid_out_ = false;
  start_ = 0;
  length_ = 0;
  hscroll_ = 0;
}

bool TTextSlice::ShowsLeftEnd(qsizetype text_size) const {
  return direction_ == Qt::LeftToRight ? start_ == 0 : start_ + length_ == text_size;
}

bool TTextSlice::ShowsRightEnd(qsizetype text_size) const {
  return direction_ == Qt::LeftToRight ? start_ + length_ == text_size : start_ == 0;
}

void TTextSlice::LayOut(QStringView text, qsizetype start) {
  const qsizetype size = text.size();
  start = std::clamp<qsizetype>(start, 0, size);
  if (start > 0 && start < size && text[start].isLowSurrogate()) --start;
  qsizetype length = std::min(kSliceChars, size - start);
  if (length > 0 && start + length < size && text[start + length - 1].isHighSurrogate()) ++length;
  QString shown(length, Qt::Uninitialized);
  for (qsizetype i = 0; i < length; ++i) shown[i] = DisplayChar(text[start + i]);
  // The text options of QLineEdit's own layout.
  QTextOption option;
  option.setTextDirection(direction_);
  option.setFlags(QTextOption::IncludeTrailingSpaces);
  layout_.setText(shown);
  layout_.setFont(font_);
  layout_.setTextOption(option);
  layout_.setCacheEnabled(true);
  layout_.beginLayout();
  layout_.createLine();
  layout_.endLayout();
  start_ = start;
  length_ = length;
  laid_out_ = true;
}

qreal TTextSlice::Recentre(QStringView text, qsizetype cursor, int line_width) {
  qreal screen_x = 0;
  if (Contains(cursor)) {
    screen_x = CursorX(cursor);
  } else {
    // From far away the cursor comes in at the edge on its side, as in
    // QLineEdit, where it would lie outside the line.
    const bool right = (cursor > start_) == (direction_ == Qt::LeftToRight);
    screen_x = right ? line_width : -1;
  }
  const qsizetype most = std::max<qsizetype>(0, text.size() - kSliceChars);
  LayOut(text, std::clamp<qsizetype>(cursor - kSliceChars / 2, 0, most));
  return screen_x;
}

void TTextSlice::ScrollToCursor(QStringView text, qsizetype cursor, int line_width,
                                Qt::Alignment alignment) {
  const qsizetype size = text.size();
  cursor = std::clamp<qsizetype>(cursor, 0, size);
  if (!laid_out_) LayOut(text, start_);
  if (!Contains(cursor)) {
    const qreal screen_x = Recentre(text, cursor, line_width);
    hscroll_ = qRound(layout_.lineAt(0).cursorToX(static_cast<int>(cursor - start_)) - screen_x);
  }
  // QLineEdit::paintEvent's rules, on the slice.
  const QTextLine line = layout_.lineAt(0);
  const int cix = qRound(line.cursorToX(static_cast<int>(cursor - start_)));
  const int width_used = qRound(line.naturalTextWidth()) + 1;
  const bool whole = ShowsLeftEnd(size) && ShowsRightEnd(size);
  if (whole && width_used <= line_width) {
    if (alignment.testFlag(Qt::AlignRight)) {
      hscroll_ = width_used - line_width + 1;
    } else if (alignment.testFlag(Qt::AlignHCenter)) {
      hscroll_ = (width_used - line_width) / 2;
    } else {
      hscroll_ = 0;
    }
  } else if (cix - hscroll_ >= line_width) {
    hscroll_ = cix - line_width + 1;
  } else if (cix - hscroll_ < 0 && hscroll_ < width_used) {
    hscroll_ = cix;
  } else if (ShowsRightEnd(size) && width_used - hscroll_ < line_width) {
    hscroll_ = width_used - line_width + 1;
  } else if (ShowsLeftEnd(size)) {
    hscroll_ = std::max(0, hscroll_);
  }
}

qsizetype TTextSlice::PositionAt(QStringView text, int x) {
  if (!laid_out_) LayOut(text, start_);
  const QTextLine line = layout_.lineAt(0);
  return start_ + line.xToCursor(x + hscroll_, QTextLine::CursorBetweenCharacters);
}

qreal TTextSlice::CursorX(qsizetype pos) const {
  return layout_.lineAt(0).cursorToX(static_cast<int>(pos - start_)) - hscroll_;
}

void TTextSlice::Draw(QPainter& painter, QPoint line_top_left, int font_ascent, const QRect& clip,
                      const QPalette& palette, qsizetype selection_start, qsizetype selection_end,
                      qsizetype cursor, int cursor_width) const {
  const QTextLine line = layout_.lineAt(0);
  // As QLineEdit: the baseline stays where the font puts it, whatever the
  // scripts in the slice.
  const QPoint origin = line_top_left - QPoint(hscroll_, qRound(line.ascent()) - font_ascent);
  QList<QTextLayout::FormatRange> selections;
  const qsizetype from = std::max(selection_start, start_);
  const qsizetype to = std::min(selection_end, start_ + length_);
  if (from < to) {
    QTextLayout::FormatRange range;
    range.start = static_cast<int>(from - start_);
    range.length = static_cast<int>(to - from);
    range.format.setBackground(palette.brush(QPalette::Highlight));
    range.format.setForeground(palette.brush(QPalette::HighlightedText));
    selections.append(range);
  }
  painter.setPen(palette.text().color());
  layout_.draw(&painter, origin, selections, clip);
  if (cursor >= 0 && Contains(cursor)) {
    layout_.drawCursor(&painter, origin, static_cast<int>(cursor - start_), cursor_width);
  }
}

}  // namespace korvane
