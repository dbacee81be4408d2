// SPDX-License-Identifier: GPL-3.0-or-later
// The list of deletion rules SAO: each item is a rule's text with its code
// (its place in the language's list) as item data, in the person's order.
// Main thread only.
#pragma once

#include <QList>
#include <QStringList>

class QListWidget;
namespace Language {
class TranslationTable;
}

namespace RuleList {

// The codes of the items, in list order.
QList<int> codes(const QListWidget* list);

// The texts of the items, in list order.
QStringList texts(const QListWidget* list);

// Puts the texts of a language onto the list (`texts` in code order): an
// empty list is filled in code order; otherwise each item takes the text of
// its code and keeps its place.
void setTexts(QListWidget* list, const QStringList& texts);

// Reorders the items as `order` (codes) says; codes not in the list are
// ignored.
void arrange(QListWidget* list, const QList<int>& order);

// Moves the selected item `step` places (-1 up, 1 down) and keeps it
// selected; nothing at the ends or without a selection.
void moveSelected(QListWidget* list, int step);

// The table entry that gives "SAO.Items" to the list named SAO through
// setTexts, so a language change keeps the order.
void bind(Language::TranslationTable& table);

} // namespace RuleList
