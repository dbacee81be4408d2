// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/CommaText.h"

namespace {

constexpr QChar Quote = u'"';
constexpr QChar Comma = u',';

// Every character up to U+0020, control characters included, counts as blank.
bool isBlank(QChar c) {
    return c.unicode() <= u' ';
}

// Quotes an item that parseCommaText would otherwise split at a blank or comma or read as quoted;
// an empty item stays bare, as an empty slot between commas.
bool needsQuotes(const QString& item) {
    for (const QChar c : item) {
        if (isBlank(c) || c == Quote || c == Comma) {
            return true;
        }
    }
    return false;
}

} // namespace

QStringList parseCommaText(QStringView text) {
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < n && isBlank(text[i])) {
            ++i;
        }
    };

    skipBlanks();
    while (i < n) {
        QString item;
        if (text[i] == Quote) {
            ++i;
            // A doubled quote gives one quote, and blanks and commas are kept; a missing closing
            // quote leaves the rest of the text as the item.
            while (i < n) {
                if (text[i] != Quote) {
                    item += text[i++];
                } else if (i + 1 < n && text[i + 1] == Quote) {
                    item += Quote;
                    i += 2;
                } else {
                    ++i; // the closing quote
                    break;
                }
            }
        } else {
            const qsizetype start = i;
            while (i < n && !isBlank(text[i]) && text[i] != Comma) {
                ++i;
            }
            item = text.sliced(start, i - start).toString();
        }
        items.append(item);

        // Blanks alone also separate items, so a b gives two items, just as a,b does.
        skipBlanks();
        if (i < n && text[i] == Comma) {
            // A comma that ends the text closes one more, empty item.
            if (i + 1 == n) {
                items.append(QString());
            }
            ++i;
            skipBlanks();
        }
    }
    return items;
}

QString formatCommaText(const QStringList& items) {
    // Written bare, a lone empty item would parse back as no items at all; quoted, it parses back
    // as one empty string.
    if (items.size() == 1 && items.front().isEmpty()) {
        return QStringLiteral("\"\"");
    }
    QString text;
    for (qsizetype k = 0; k < items.size(); ++k) {
        if (k > 0) {
            text += Comma;
        }
        const QString& item = items[k];
        if (needsQuotes(item)) {
            QString quoted = item;
            quoted.replace(Quote, QStringLiteral("\"\""));
            text += Quote + quoted + Quote;
        } else {
            text += item;
        }
    }
    return text;
}
