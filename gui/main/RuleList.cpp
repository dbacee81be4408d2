// SPDX-License-Identifier: GPL-3.0-or-later
#include "RuleList.h"

#include "language/TranslationTable.h"

#include <QListWidget>

namespace RuleList {

namespace {

// Each item's code is kept under this role, beside its display text.
constexpr int CodeRole = Qt::UserRole;

} // namespace

QList<int> codes(const QListWidget* list) {
    QList<int> result;
    for (int i = 0; i < list->count(); ++i) {
        // An item with no code under the role reads as 0.
        result << list->item(i)->data(CodeRole).toInt();
    }
    return result;
}

QStringList texts(const QListWidget* list) {
    QStringList result;
    for (int i = 0; i < list->count(); ++i) {
        result << list->item(i)->text();
    }
    return result;
}

void setTexts(QListWidget* list, const QStringList& texts) {
    if (list->count() == 0) {
        // The list is filled in code order, so each item's code is its index in `texts`.
        for (int code = 0; code < texts.size(); ++code) {
            auto* item = new QListWidgetItem(texts[code], list);
            item->setData(CodeRole, code);
        }
        return;
    }
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem* item = list->item(i);
        const int code = item->data(CodeRole).toInt();
        // An item whose code has no text keeps its old text; extra texts add no items to a list
        // that already has some.
        if (code >= 0 && code < texts.size()) {
            item->setText(texts[code]);
        }
    }
}

// Example: items with codes [0,1,2,3] and order [2,0]. Code 2 is found at row 2 and moved to row
// 0, giving [2,0,1,3]; code 0 is then already at row 1. Codes missing from the list do not advance
// `place`. Unlisted items stay at the end in their old order.
void arrange(QListWidget* list, const QList<int>& order) {
    int place = 0;
    for (const int code : order) {
        // The search starts at `place`, so a code repeated in `order` does not move an item twice.
        for (int i = place; i < list->count(); ++i) {
            if (list->item(i)->data(CodeRole).toInt() == code) {
                if (i != place) {
                    list->insertItem(place, list->takeItem(i));
                }
                ++place;
                break;
            }
        }
    }
}

void moveSelected(QListWidget* list, int step) {
    const int row = list->currentRow();
    const int target = row + step;
    // A move needs a current item that is also selected and a target row inside the list.
    if (row < 0 || list->currentItem() == nullptr || !list->currentItem()->isSelected() ||
        target < 0 || target >= list->count()) {
        return;
    }
    QListWidgetItem* item = list->takeItem(row);
    list->insertItem(target, item);
    // Taking the item out clears it as current; setting it again keeps it selected at its new row.
    list->setCurrentItem(item);
}

void bind(Language::TranslationTable& table) {
    table.bind(
        QStringLiteral("Items"),
        [](const QObject* object) {
            // Matches any QListWidget named "SAO", whatever its letter case.
            return qobject_cast<const QListWidget*>(object) != nullptr &&
                   object->objectName().compare(QLatin1String("SAO"), Qt::CaseInsensitive) == 0;
        },
        Language::TranslationTable::List{
            [](QObject* object) { return qsizetype(static_cast<QListWidget*>(object)->count()); },
            [](QObject* object, const QStringList& texts) {
                // The texts go through setTexts, so existing items keep their order and take the
                // new language's words.
                setTexts(static_cast<QListWidget*>(object), texts);
            }});
}

} // namespace RuleList
