// SPDX-License-Identifier: GPL-3.0-or-later
// Lists in one line of the settings file ("comma text"): items separated by
// commas; an item that holds a blank, a comma or a double quote is enclosed in
// double quotes, with the quotes inside doubled. Pure functions.
//
// "Blank" means any character up to the space (U+0000 ... U+0020), so tabs and
// other control characters count as blanks too; characters beyond ASCII never
// do. Both functions are thread-safe and return new values.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

// The items of `text`. Blanks outside quotes separate items like commas,
// except that blanks around a comma belong to that comma:
//   "10, 5,5"        -> 10 | 5 | 5
//   "a b"            -> a | b
//   "a,,b"           -> a | (empty) | b
//   ",a"             -> (empty) | a
//   "a,"             -> a | (empty)     but "a, " -> a (the blank ends it)
//   "\"x, \"\"y\"\"\"" -> x, "y"
//   "\"a\"b"         -> a | b           (text after a closing quote starts an item)
//   "a\"b"           -> a"b             (a quote inside an unquoted item is text)
//   "\"\""           -> (one empty item)
//   "" or "  "       -> no items
// A quote that is never closed extends its item to the end of the text,
// keeping every character.
QStringList parseCommaText(QStringView text);

// The comma text of `items`, which parseCommaText turns back into the same
// list. An empty list gives the empty text; a list of one empty item gives
// "\"\"" so that it stays distinguishable from no items.
QString formatCommaText(const QStringList& items);
