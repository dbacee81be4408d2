// SPDX-License-Identifier: GPL-3.0-or-later
// Warnings of the cache: log lines for faults that cost the cache's help but
// not the search (the file was damaged and kept aside, it cannot be written).
// They carry a fixed prefix, so a front end that shows log lines only on
// request can still show these.
#pragma once

#include <QString>

namespace Datastore {

inline constexpr char WarningPrefix[] = "Warning: ";

inline QString warningLine(const QString& text) {
    return QLatin1String(WarningPrefix) + text;
}

// Also when the log has put its "[hh:mm:ss] " time stamp in front.
inline bool isWarningLine(const QString& line) {
    qsizetype start = 0;
    if (line.startsWith(QLatin1Char('['))) {
        const qsizetype close = line.indexOf(QLatin1String("] "));
        start = close < 0 ? 0 : close + 2;
    }
    return QStringView(line).mid(start).startsWith(QLatin1String(WarningPrefix));
}

} // namespace Datastore
