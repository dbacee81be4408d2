// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's side of a search: the console receiver that hands each
// group to the result presentation, and a review that writes the groups out
// in the order they are shown instead of asking a person.
#pragma once

#include "GroupOutput.h"
#include "Options.h"
#include "StatusLine.h"
#include "TerminalSize.h"

#include "messages/ConsoleReceiver.h"
#include "search/ResultPresentation.h"

#include <QTimer>

#include <cstdio>
#include <memory>

namespace Cli {

class CliReceiver;

// Writes each group as it would be shown; never deletes, never records a
// decision (closing a review records no not-a-match pair). The console's
// status line steps aside for each group.
class WritingReview : public Review {
public:
    WritingReview(GroupWriter& writer, CliReceiver& console) : writer_(writer), console_(console) {}

    bool autoDelete(TMatrix&, TMResList&) override { return true; }
    ReviewResult show(TMatrix& entry, TMResList& matches, bool backward) override;
    ReviewCounts finish() override { return {}; }

private:
    GroupWriter& writer_;
    CliReceiver& console_;
};

// Log lines reach stderr with verbose (warnings always). The busy texts and
// the progress make one status line on stderr (StatusLine.h) when stderr is a
// terminal, or always or never as `progress` says; without it they are not
// written at all, so a piped run holds log lines only. The line is cleared
// before every line written to stderr, and before each group when the groups
// go to the same terminal, and comes back at the next redraw.
class CliReceiver : public ConsoleReceiver {
public:
    // results: where the groups are written (for the status line to step
    // aside when that is a terminal too).
    CliReceiver(bool verbose, ProgressDisplay progress, std::FILE* results);
    ~CliReceiver() override;

    void logLine(const QString& line) override;
    void progressReset(std::int64_t maximum) override;
    void progressStep(std::int64_t amount, bool advance) override;
    void statusText(const QString& text) override;
    void skipped(const SkippedItem& item) override;
    bool question(const QString& caption, const QString& text) override;
    void handlerFailed(const QString& message) override;

    // Around output to the results stream: clears the status line when that
    // stream shares its terminal; the line is redrawn after the stream is
    // flushed.
    void beforeResults();
    // The search is over: the line is cleared and drawn no more.
    void finish();

protected:
    // "dorvane-cli: skipped (broken): <name>", the name quoted for the
    // terminal (TerminalText.h).
    QString skippedText(const SkippedItem& item) const override;

private:
    // Clears the line; the destructor redraws it when due.
    class Aside {
    public:
        explicit Aside(CliReceiver& receiver);
        ~Aside();
        Aside(const Aside&) = delete;
        Aside& operator=(const Aside&) = delete;

    private:
        CliReceiver& receiver_;
    };

    // What has to happen before the line may be drawn: the groups written
    // so far flushed, a resize or a message in its place taken into account.
    void beforeDrawing();
    void redraw();

    const bool verbose_;
    std::FILE* const results_;
    const bool resultsOnTerminal_;
    std::unique_ptr<ResizeWatch> resizes_;
    std::unique_ptr<StatusLine> line_;
    QTimer ticker_;
};

// "N files skipped (2 broken, 1 time-out); 1 folder not read", or empty when
// nothing was left out.
QString skipSummary(const SkipCounts& counts);

} // namespace Cli
