// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliReview.h"

#include "TerminalText.h"

#include "cache/CacheWarning.h"
#include "model/PathBytes.h"

#include <QStringList>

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

QString CliReceiver::skippedText(const SkippedItem& item) const {
    const QByteArray shown = terminalSafe(PathBytes::encode(item.path));
    return QStringLiteral("dorvane-cli: ") + skippedLineWith(item, QString::fromUtf8(shown));
}

QString skipSummary(const SkipCounts& counts) {
    std::int64_t files = 0;
    QStringList reasons;
    for (std::size_t index = 0; index < counts.size(); ++index) {
        const auto reason = static_cast<SkipReason>(index);
        if (counts.at(index) == 0 || reason == SkipReason::FolderNotRead) {
            continue;
        }
        files += counts.at(index);
        reasons.append(QStringLiteral("%1 %2").arg(counts.at(index)).arg(skipReasonText(reason)));
    }
    QStringList parts;
    if (files > 0) {
        parts.append(QStringLiteral("%1 %2 skipped (%3)")
                         .arg(files)
                         .arg(files == 1 ? QStringLiteral("file") : QStringLiteral("files"),
                              reasons.join(QStringLiteral(", "))));
    }
    const std::int64_t folders = counts.at(static_cast<std::size_t>(SkipReason::FolderNotRead));
    if (folders > 0) {
        parts.append(QStringLiteral("%1 %2 not read")
                         .arg(folders)
                         .arg(folders == 1 ? QStringLiteral("folder") : QStringLiteral("folders")));
    }
    return parts.join(QStringLiteral("; "));
}

} // namespace Cli
