// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliReview.h"

#include "cache/CacheWarning.h"

#include <unistd.h>

namespace Cli {

ReviewResult WritingReview::show(TMatrix& entry, TMResList& matches, bool) {
    writer_.write(entry, matches);
    return ReviewResult::Closed;
}

CliReceiver::CliReceiver(bool verbose)
    : ConsoleReceiver(stderr), verbose_(verbose), terminal_(isatty(STDERR_FILENO) != 0) {}

void CliReceiver::logLine(const QString& line) {
    // Warnings say the search did less than asked (the cache could not be
    // written): a person must see them also without --verbose.
    if (verbose_ || Datastore::isWarningLine(line)) {
        ConsoleReceiver::logLine(line);
    }
}

void CliReceiver::statusText(const QString& text) {
    if (verbose_ || terminal_) {
        ConsoleReceiver::statusText(text);
    }
}

} // namespace Cli
