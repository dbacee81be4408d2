// SPDX-License-Identifier: GPL-3.0-or-later
// The groups of a search as the command line prints them.
#pragma once

#include "Options.h"

#include "search/SearchDriver.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

namespace Cli {

struct FoundMatch {
    QString file;
    std::int32_t difference = 0;
};

struct FoundGroup {
    QString file;
    QList<FoundMatch> matches; // in the order they were shown
};

struct Report {
    QList<FoundGroup> groups; // in display order
    SearchStatistics statistics;
    std::int32_t decoded = 0; // signatures computed, not read from the cache
    double seconds = 0;
};

// text: the first file on a line, then one indented line per match with its
// difference; a blank line between groups.
// json: {"groups":[{"file":..,"matches":[{"file":..,"difference":N}]}],"statistics":{..}}
// csv: a header, then one line per match: group number, first file, match, difference.
QByteArray format(const Report& report, OutputFormat as);

} // namespace Cli
