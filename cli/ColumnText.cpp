// SPDX-License-Identifier: GPL-3.0-or-later
#include "ColumnText.h"

#include <QChar>
#include <QList>

#include <algorithm>
#include <array>
#include <vector>

namespace Cli {

namespace {

// Counted as one column, which is why both shortening functions keep one column fewer than they
// are given.
const QString ellipsis = QStringLiteral("\u2026");

// True for a code point that would act on the terminal instead of showing; printableText puts '?'
// in its place, so the width counting below never sees such a point.
bool acts(char32_t point) {
    if (point < 0x20 || (point >= 0x7f && point <= 0x9f)) {
        return true;
    }
    switch (point) {
    case 0x061c: // Arabic letter mark
    case 0x200e: // left-to-right mark
    case 0x200f: // right-to-left mark
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default:
        break;
    }
    // The embedding and override controls, then the isolate controls.
    return (point >= 0x202a && point <= 0x202e) || (point >= 0x2066 && point <= 0x2069);
}

struct Range {
    char32_t first;
    char32_t last;
};

// East Asian Wide and Fullwidth blocks, and the emoji blocks terminals draw
// two columns wide.
constexpr std::array<Range, 20> wideRanges{{
    {0x1100, 0x115f},   {0x231a, 0x231b},   {0x2329, 0x232a},   {0x23e9, 0x23ec},
    {0x2e80, 0x303e},   {0x3041, 0x33ff},   {0x3400, 0x4dbf},   {0x4e00, 0x9fff},
    {0xa000, 0xa4cf},   {0xa960, 0xa97f},   {0xac00, 0xd7a3},   {0xf900, 0xfaff},
    {0xfe10, 0xfe19},   {0xfe30, 0xfe6f},   {0xff00, 0xff60},   {0xffe0, 0xffe6},
    {0x1f300, 0x1f64f}, {0x1f680, 0x1f6ff}, {0x1f900, 0x1f9ff}, {0x20000, 0x3fffd},
}};

// Zero for non-spacing and enclosing marks and format characters, which cellsOf joins to the
// character before them; otherwise 2 when the point falls in one of the wideRanges, else 1.
int columnsOfPoint(char32_t point) {
    const QChar::Category category = QChar::category(point);
    if (category == QChar::Mark_NonSpacing || category == QChar::Mark_Enclosing ||
        category == QChar::Other_Format) {
        return 0;
    }
    for (const Range& range : wideRanges) {
        if (point >= range.first && point <= range.last) {
            return 2;
        }
    }
    return 1;
}

// A character with the zero-width marks that follow it, and its columns.
struct Cell {
    QString text;
    int columns = 0;
};

// A zero-width point at the very start has nothing to join, so it becomes a cell of its own with 0
// columns; "e" followed by a combining accent gives one cell of 1 column holding both points.
std::vector<Cell> cellsOf(const QString& printable) {
    std::vector<Cell> cells;
    for (const char32_t point : printable.toUcs4()) {
        const int columns = columnsOfPoint(point);
        if (columns == 0 && !cells.empty()) {
            cells.back().text += QString::fromUcs4(&point, 1);
        } else {
            cells.push_back({QString::fromUcs4(&point, 1), columns});
        }
    }
    return cells;
}

int columnsOf(const std::vector<Cell>& cells) {
    int total = 0;
    for (const Cell& cell : cells) {
        total += cell.columns;
    }
    return total;
}

// The first cells that fit into `columns`.
QString head(const std::vector<Cell>& cells, int columns) {
    // Stops at the first cell that does not fit instead of skipping it, so the result is always an
    // unbroken start of the text; a wide cell with one column left ends it one column short.
    QString text;
    for (const Cell& cell : cells) {
        if (cell.columns > columns) {
            break;
        }
        columns -= cell.columns;
        text += cell.text;
    }
    return text;
}

// The last cells that fit into `columns`.
QString tail(const std::vector<Cell>& cells, int columns) {
    QString text;
    // Walks from the end and prepends, so the result is an unbroken end of the text, with the same
    // stop rule as head.
    for (auto cell = cells.rbegin(); cell != cells.rend(); ++cell) {
        if (cell->columns > columns) {
            break;
        }
        columns -= cell->columns;
        text.prepend(cell->text);
    }
    return text;
}

} // namespace

QString printableText(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (const char32_t point : text.toUcs4()) {
        if (acts(point)) {
            shown += QLatin1Char('?');
        } else {
            shown += QString::fromUcs4(&point, 1);
        }
    }
    return shown;
}

int columnsOf(const QString& printable) {
    return columnsOf(cellsOf(printable));
}

QString shortenedInMiddle(const QString& printable, int columns) {
    const std::vector<Cell> cells = cellsOf(printable);
    if (columnsOf(cells) <= columns) {
        return printable;
    }
    if (columns <= 0) {
        return QString();
    }
    // One column is kept for the ellipsis: 14 narrow characters in 10 columns give kept 9 and
    // front 3, so the start is "abc", the end the last 6 characters, and the result takes exactly
    // 10 columns.
    const int kept = columns - 1;
    const int front = kept / 3;
    const QString start = head(cells, front);
    // What the start leaves unused (a wide character that did not fit) goes
    // to the end.
    return start + ellipsis + tail(cells, kept - columnsOf(start));
}

QString shortenedAtEnd(const QString& printable, int columns) {
    const std::vector<Cell> cells = cellsOf(printable);
    if (columnsOf(cells) <= columns) {
        return printable;
    }
    if (columns <= 0) {
        return QString();
    }
    // "abcdefg" in 5 columns gives "abcd…".
    return head(cells, columns - 1) + ellipsis;
}

} // namespace Cli
