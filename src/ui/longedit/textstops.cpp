/*
 * Finds where a one-line field's cursor stops by looking only at code units near a position, never
 * at a layout of the whole text. Grapheme stops run QTextBoundaryFinder over a window of display
 * characters around the position. Word stops scan runs of word characters, separators and spaces
 * straight through the text. WordAt combines the two word scans for a double click.
 */
#include "ui/longedit/textstops.h"

#include <QTextBoundaryFinder>
#include <QVarLengthArray>
#include <algorithm>

namespace korvane {
namespace {

// Code units looked at on either side of a position for grapheme boundaries.
constexpr qsizetype kGraphemeWindow = 64;

// QTextEngine::atWordSeparator: the characters that end a word and form
// runs of their own.
bool IsWordSeparator(QChar c) {
  switch (c.unicode()) {
    case u'.':
    case u',':
    case u'?':
    case u'!':
    case u'@':
    case u'#':
    case u'$':
    case u':':
    case u';':
    case u'-':
    case u'<':
    case u'>':
    case u'[':
    case u']':
    case u'(':
    case u')':
    case u'{':
    case u'}':
    case u'=':
    case u'/':
    case u'+':
    case u'%':
    case u'&':
    case u'^':
    case u'*':
    case u'\'':
    case u'"':
    case u'`':
    case u'~':
    case u'|':
    case u'\\':
      return true;
    default:
      return false;
  }
}

// The display text around pos, which QLineEdit finds its boundaries in.
struct TTextWindow {
  // The window spans at most 64 code units on either side of pos, clipped to the text: pos 10 in a
  // text of 100 gives [0, 74).
  TTextWindow(QStringView text, qsizetype pos)
      : first(std::max<qsizetype>(0, pos - kGraphemeWindow)),
        end(std::min(text.size(), pos + kGraphemeWindow)) {
    for (qsizetype i = first; i < end; ++i) chars.append(DisplayChar(text[i]));
  }
  qsizetype first;
  qsizetype end;
  // The inline capacity holds a full window of 128 characters, so a window never allocates.
  QVarLengthArray<QChar, 2 * kGraphemeWindow> chars;
};

// Spaces are judged on the display character, so control characters count as spaces; separators
// are judged on the raw character.
bool IsSpaceAt(QStringView text, qsizetype i) { return DisplayChar(text[i]).isSpace(); }
bool IsSeparatorAt(QStringView text, qsizetype i) { return IsWordSeparator(text[i]); }

}  // namespace

QChar DisplayChar(QChar c) {
  if ((c.unicode() < 0x20 && c != u'\t') || c == QChar::LineSeparator ||
      c == QChar::ParagraphSeparator) {
    return QChar(u' ');
  }
  return c;
}

qsizetype NextCharStop(QStringView text, qsizetype pos) {
  if (pos >= text.size()) return text.size();
  TTextWindow w(text, pos);
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, w.chars.data(), w.chars.size());
  finder.setPosition(pos - w.first);
  const qsizetype next = finder.toNextBoundary();
  // With no boundary inside the window after pos, the stop is the window's end, which splits a
  // longer cluster there.
  return next < 0 ? w.end : w.first + next;
}

qsizetype PreviousCharStop(QStringView text, qsizetype pos) {
  if (pos <= 0) return 0;
  TTextWindow w(text, pos);
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, w.chars.data(), w.chars.size());
  finder.setPosition(pos - w.first);
  const qsizetype previous = finder.toPreviousBoundary();
  return previous < 0 ? w.first : w.first + previous;
}

qsizetype NextWordStop(QStringView text, qsizetype pos) {
  const qsizetype size = text.size();
  // On "a.b", a scan from 0 stops at 1 after the word "a", and a scan from 1 stops at 2 after the
  // separator run ".".
  if (pos < size && IsSeparatorAt(text, pos)) {
    while (pos < size && IsSeparatorAt(text, pos)) ++pos;
  } else {
    while (pos < size && !IsSpaceAt(text, pos) && !IsSeparatorAt(text, pos)) ++pos;
  }
  while (pos < size && IsSpaceAt(text, pos)) ++pos;
  return pos;
}

qsizetype PreviousWordStop(QStringView text, qsizetype pos) {
  while (pos > 0 && IsSpaceAt(text, pos - 1)) --pos;
  if (pos > 0 && IsSeparatorAt(text, pos - 1)) {
    while (pos > 0 && IsSeparatorAt(text, pos - 1)) --pos;
  } else {
    while (pos > 0 && !IsSpaceAt(text, pos - 1) && !IsSeparatorAt(text, pos - 1)) --pos;
  }
  return pos;
}

std::pair<qsizetype, qsizetype> WordAt(QStringView text, qsizetype pos) {
  // Starting from pos + 1 makes a position on a word's first character find that word's own start.
  // On "ab  cd" at pos 3, start is 0, NextWordStop gives 4, and only the space at 3 is trimmed,
  // giving [0, 3).
  const qsizetype start = PreviousWordStop(text, std::min(pos + 1, text.size()));
  qsizetype end = NextWordStop(text, start);
  while (end > pos && text[end - 1].isSpace()) --end;
  return {start, end};
}

qsizetype BackspaceLength(QStringView text, qsizetype pos) {
  if (pos <= 0) return 0;
  // A low surrogate is removed together with the high surrogate before it; a lone surrogate is
  // removed alone.
  return pos > 1 && text[pos - 1].isLowSurrogate() && text[pos - 2].isHighSurrogate() ? 2 : 1;
}

}  // namespace korvane
