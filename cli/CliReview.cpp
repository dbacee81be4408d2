// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliReview.h"

#include <unistd.h>

namespace Cli {

ReviewResult CollectingReview::show(TMatrix& entry, TMResList& matches, bool) {
    FoundGroup group;
    group.file = entry.path();
    for (const TMRes& match : matches) {
        group.matches.append(FoundMatch{match.other->path(), match.difference});
    }
    groups_.append(std::move(group));
    return ReviewResult::Closed;
}

CliReceiver::CliReceiver(bool verbose)
    : ConsoleReceiver(stderr), verbose_(verbose), terminal_(isatty(STDERR_FILENO) != 0) {}

void CliReceiver::logLine(const QString& line) {
    if (verbose_) {
        ConsoleReceiver::logLine(line);
    }
}

void CliReceiver::statusText(const QString& text) {
    if (verbose_ || terminal_) {
        ConsoleReceiver::statusText(text);
    }
}

} // namespace Cli
