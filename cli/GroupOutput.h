// SPDX-License-Identifier: GPL-3.0-or-later
// The groups of a search as the command line prints them, written one group
// at a time as they are shown: nothing is kept for all groups at once, so
// the output of millions of pairs takes no more memory than its largest
// group.
#pragma once

#include "Options.h"

#include "model/Results.h"
#include "model/SkipReason.h"
#include "search/SearchDriver.h"

#include <QByteArray>

#include <cstdint>
#include <cstdio>
#include <memory>

namespace Cli {

// What the statistics say besides the groups.
struct Report {
    SearchStatistics statistics;
    std::int32_t decoded = 0; // signatures computed, not read from the cache
    double seconds = 0;
    std::int64_t groups = 0; // written
    std::int64_t pairs = 0;  // written
    SkipCounts skipped{};    // files and folders left out, by reason
};

// text: the first file on a line, then one indented line per match with its
// difference; a blank line between groups. Names holding control characters
// are quoted (TerminalText.h).
// json: {"groups":[{"file":..,"matches":[{"difference":N,"file":..}]}],"statistics":{..}}
// with the names' exact text (RFC 8259 escapes); the statistics hold
// "skipped": {reason key: count} with every reason (SkipReason.h).
// csv: a header, then one line per match: group number, first file, match,
// difference; the names' bytes kept, quoted per RFC 4180 where needed.
class HtmlReport;

// html: one self-contained page (HtmlReport.h).
class GroupWriter {
public:
    GroupWriter(std::FILE* out, OutputFormat as);
    ~GroupWriter();
    GroupWriter(const GroupWriter&) = delete;
    GroupWriter& operator=(const GroupWriter&) = delete;

    // One group, its matches in display order.
    void write(const TMatrix& entry, const TMResList& matches);
    // Ends the output: the statistics (json), the header of an empty table
    // (csv). report's groups and pairs are filled in from what was written.
    void finish(Report report);
    // Ends the output after a failure, so that the groups already written
    // stay readable (json: the document is closed without statistics).
    void abandon();

    std::int64_t groups() const noexcept { return groups_; }
    std::int64_t pairs() const noexcept { return pairs_; }

private:
    void begin();
    void put(const QByteArray& bytes);

    std::FILE* const out_;
    const OutputFormat as_;
    bool begun_ = false;
    std::int64_t groups_ = 0;
    std::int64_t pairs_ = 0;
    std::unique_ptr<HtmlReport> html_;
};

// A name as a JSON string, quotes included (RFC 8259; the form Qt's writer
// uses). Bytes that are not UTF-8 become U+FFFD.
QByteArray jsonString(QByteArrayView utf8);
// A CSV field: the bytes as they are, quoted when they hold a comma, a quote
// or a line break (RFC 4180).
QByteArray csvField(QByteArrayView bytes);

} // namespace Cli
