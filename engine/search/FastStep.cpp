// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/FastStep.h"

#include "cache/Store.h"

#include <algorithm>

QString seriesKey(const QString& path) {
    QString text = path.toLower();
    // The extension starts at the last dot of the file name, not of a folder.
    const qsizetype dot = text.lastIndexOf(u'.');
    if (dot >= 0 && dot > text.lastIndexOf(u'/')) {
        text.truncate(dot);
    }
    QString key;
    key.reserve(text.size());
    for (const QChar unit : std::as_const(text)) {
        // Only the low byte counts, taken as a signed character; what is kept
        // is that byte, so a unit whose low byte is a letter keeps the letter.
        const auto c = static_cast<signed char>(unit.unicode() & 0xff);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '/') {
            key.append(QLatin1Char(static_cast<char>(c)));
        }
    }
    std::reverse(key.begin(), key.end());
    return key;
}

void TFastStepManager::stepOver(const TMatrix& entry) {
    keys_.insert(seriesKey(entry.path()));
}

int TFastStepManager::filterGroup(TMatrix& entry, TMResList& matches,
                                  Datastore::Store& store) const {
    const QString key = seriesKey(entry.path());
    if (!contains(key)) {
        return 0;
    }
    int removed = 0;
    for (auto m = matches.begin(); m != matches.end();) {
        if (m->other != nullptr && seriesKey(m->other->path()) == key) {
            store.addNotMatches(entry, TMResList{*m});
            m = matches.erase(m);
            ++removed;
        } else {
            ++m;
        }
    }
    return removed;
}
