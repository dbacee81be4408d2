// SPDX-License-Identifier: GPL-3.0-or-later
// The text side of the hint windows: which window a hint gets and how the
// base hint breaks its lines. Plain functions, tested without a window.
#pragma once

#include <QString>

namespace Hint {

enum class Kind {
    Base, // the program's ordinary hint window
    File, // a file's hint: bold first line, fixed-pitch font
};

struct Choice {
    Kind kind;
    QString text; // what the window draws
};

// "!" followed by at least one character is a file hint and loses its "!";
// anything else (a lone "!" included) is a base hint, shown as it is.
Choice choose(const QString& hint);

// True when the hint holds nothing but blanks (or nothing): such a hint is
// not shown at all.
bool isBlank(const QString& hint);

// Breaks text into lines of at most `columns` characters, at blanks, hyphens
// and tabs; a word longer than a line is cut. Existing line breaks ("\r\n",
// "\n") are kept; the lines are joined with "\n".
QString wrap(const QString& text, int columns = 40);

} // namespace Hint
