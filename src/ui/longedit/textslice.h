// The visible part of a long one-line text: a slice of a few thousand
// characters around the cursor, laid out on its own and scrolled by
// QLineEdit's rules, so that painting, hit-testing and cursor placement cost
// the same for a text of a megabyte as for one of a hundred characters.
//
// Positions are indices into the whole text; x coordinates are pixels from
// the left edge of the line rectangle (the field's text area less its
// margins). Where the slice holds the whole text, the result is QLineEdit's
// to the pixel; otherwise it differs only where shaping or bidi reordering
// would have joined characters across the slice's ends, which lie far
// outside the visible part.
#pragma once

#include <QFont>
#include <QList>
#include <QStringView>
#include <QTextLayout>

class QPainter;
class QPalette;

namespace korvane {

class TTextSlice {
 public:
  // What the slice is laid out with. Forgets the layout when it changes.
  void SetFormat(const QFont& font, Qt::LayoutDirection direction);
  // The text changed: lay the slice out again at its next use.
  void Invalidate() { laid_out_ = false; }
  // Back to the start of the text, unscrolled, as a new QLineEdit.
  void Reset();

  // Moves the slice and the horizontal scroll so that the cursor is in
  // view, as QLineEdit::paintEvent scrolls: the cursor keeps its place on
  // the screen while it is in view, and is brought in at the edge it left
  // by; a text that fits is placed by the alignment (visual: left, right
  // or centred).
  void ScrollToCursor(QStringView text, qsizetype cursor, int line_width, Qt::Alignment alignment);

  // The position nearest to x, by the last scroll (as QLineEdit hit-tests
  // with the scroll of its last paint).
  qsizetype PositionAt(QStringView text, int x);
  // Whether pos lies in a slice that has been laid out, and the x of the
  // cursor there. Before the first layout nothing is contained: the field
  // may be asked for its cursor before it has painted.
  bool Contains(qsizetype pos) const {
    return layout_.lineCount() > 0 && pos >= start_ && pos <= start_ + length_;
  }
  qreal CursorX(qsizetype pos) const;

  // Draws the text with [selection_start, selection_end) highlighted and,
  // when cursor >= 0, the cursor there, on the line whose rectangle starts
  // at line_top_left; font_ascent is the field's font's.
  void Draw(QPainter& painter, QPoint line_top_left, int font_ascent, const QRect& clip,
            const QPalette& palette, qsizetype selection_start, qsizetype selection_end,
            qsizetype cursor, int cursor_width) const;

 private:
  // Whether the slice reaches the text's left or right end on the screen.
  bool ShowsLeftEnd(qsizetype text_size) const;
  bool ShowsRightEnd(qsizetype text_size) const;
  // Lays out the slice that starts at start (moved off a surrogate pair).
  void LayOut(QStringView text, qsizetype start);
  // A new slice with the cursor in its middle; returns where on the screen
  // the cursor stood before (outside the line when it was not in the old
  // slice).
  qreal Recentre(QStringView text, qsizetype cursor, int line_width);

  QFont font_;
  Qt::LayoutDirection direction_ = Qt::LeftToRight;
  QTextLayout layout_;
  bool laid_out_ = false;
  qsizetype start_ = 0;
  qsizetype length_ = 0;
  // Pixels from the slice's left edge to the line's left edge.
  int hscroll_ = 0;
};

}  // namespace korvane
