// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's side of a search: the console receiver that hands each
// group to the result presentation, and a review that writes the groups out
// in the order they are shown instead of asking a person.
#pragma once

#include "GroupOutput.h"

#include "messages/ConsoleReceiver.h"
#include "search/ResultPresentation.h"

namespace Cli {

// Writes each group as it would be shown; never deletes, never records a
// decision (closing a review records no not-a-match pair).
class WritingReview : public Review {
public:
    explicit WritingReview(GroupWriter& writer) : writer_(writer) {}

    bool autoDelete(TMatrix&, TMResList&) override { return true; }
    ReviewResult show(TMatrix& entry, TMResList& matches, bool backward) override;
    ReviewCounts finish() override { return {}; }

private:
    GroupWriter& writer_;
};

class CliReceiver : public ConsoleReceiver {
public:
    // Log lines and busy texts reach stderr with verbose; the progress bar
    // whenever stderr is a terminal.
    explicit CliReceiver(bool verbose);

    void logLine(const QString& line) override;
    void statusText(const QString& text) override;

protected:
    // "dorvane-cli: skipped (broken): <name>", the name quoted for the
    // terminal (TerminalText.h).
    QString skippedText(const SkippedItem& item) const override;

private:
    const bool verbose_;
    const bool terminal_;
};

// "N files skipped (2 broken, 1 time-out); 1 folder not read", or empty when
// nothing was left out.
QString skipSummary(const SkipCounts& counts);

} // namespace Cli
