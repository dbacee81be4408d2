// SPDX-License-Identifier: GPL-3.0-or-later
// Text fitted into the columns of one terminal line: nothing in it may move
// the cursor, and its width is counted in columns, not characters.
#pragma once

#include <QString>

namespace Cli {

// The text with every character that would act on the terminal instead of
// showing replaced by '?': C0 controls (line breaks and tabs included), DEL,
// C1 controls, line and paragraph separators and the bidirectional controls
// that reorder what follows them. An unpaired UTF-16 surrogate becomes
// U+FFFD.
QString printableText(const QString& text);

// The columns a printable text takes: 2 for East Asian wide and full-width
// characters and for emoji, 0 for combining marks and other zero-width
// characters, 1 for everything else.
int columnsOf(const QString& printable);

// The text in at most `columns` columns: unchanged when it fits, otherwise
// cut with "…" where the cut is. Middle keeps a third of the room for the
// start and the rest for the end (a path keeps its top folder and, above
// all, its file name); end keeps the start. A character is never split from its combining marks.
// Zero or fewer columns give an empty text.
QString shortenedInMiddle(const QString& printable, int columns);
QString shortenedAtEnd(const QString& printable, int columns);

} // namespace Cli
