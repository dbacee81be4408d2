// SPDX-License-Identifier: GPL-3.0-or-later
#include "review/HintText.h"

#include <QStringList>

namespace Hint {

Choice choose(const QString& hint) {
    if (hint.size() > 1 && hint.startsWith(QLatin1Char('!'))) {
        return {Kind::File, hint.mid(1)};
    }
    return {Kind::Base, hint};
}

bool isBlank(const QString& hint) {
    return hint.trimmed().isEmpty();
}

namespace {

bool isBreak(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('\t');
}

// One paragraph (no line breaks inside) into lines of at most columns.
void wrapParagraph(QString rest, int columns, QStringList& lines) {
    while (rest.size() > columns) {
        // The last break that still fits; a hyphen stays on its line, a
        // blank or tab is dropped at the break.
        int cut = -1;
        const QChar next = rest.at(columns);
        if (next == QLatin1Char(' ') || next == QLatin1Char('\t')) {
            lines.append(rest.left(columns));
            rest = rest.mid(columns + 1);
            continue;
        }
        for (int i = columns; i > 0; --i) {
            const QChar c = rest.at(i - 1);
            if (isBreak(c) && (c == QLatin1Char('-') || i - 1 > 0)) {
                cut = i;
                break;
            }
        }
        if (cut < 0) {
            cut = columns; // one long word: cut it
        }
        QString line = rest.left(cut);
        if (line.endsWith(QLatin1Char(' ')) || line.endsWith(QLatin1Char('\t'))) {
            line.chop(1);
        }
        lines.append(line);
        rest = rest.mid(cut);
    }
    lines.append(rest);
}

} // namespace

QString wrap(const QString& text, int columns) {
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines;
    for (const QString& paragraph : unified.split(QLatin1Char('\n'))) {
        wrapParagraph(paragraph, columns < 1 ? 1 : columns, lines);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace Hint
