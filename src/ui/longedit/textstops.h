// Where the cursor of a one-line field stops, found from the characters near
// a position instead of a layout of the whole text. The rules are
// QLineEdit's (its QTextLayout cursor modes on the display text), so that a
// field in long mode (see longedit.h) moves and deletes as QLineEdit does.
#pragma once

#include <QChar>
#include <QStringView>
#include <utility>

namespace korvane {

// The character QLineEdit shows for c: control characters other than tab
// and the line and paragraph separators become spaces.
QChar DisplayChar(QChar c);

// The next and previous grapheme boundary: the stops of the arrow keys and
// of Delete. Clusters longer than 64 code units are split.
qsizetype NextCharStop(QStringView text, qsizetype pos);
qsizetype PreviousCharStop(QStringView text, qsizetype pos);

// The stops of Ctrl+Right and Ctrl+Left: a run of word characters or of
// separators (punctuation and symbols such as '.', '-', '/'), then the
// spaces after it.
qsizetype NextWordStop(QStringView text, qsizetype pos);
qsizetype PreviousWordStop(QStringView text, qsizetype pos);

// The range a double click at pos selects: the word or run of separators
// there, without the spaces after it unless pos lies in them.
std::pair<qsizetype, qsizetype> WordAt(QStringView text, qsizetype pos);

// How many code units Backspace removes before pos: one, or both halves of
// a surrogate pair.
qsizetype BackspaceLength(QStringView text, qsizetype pos);

}  // namespace korvane
