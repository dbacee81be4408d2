// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliReview.h"

#include "TerminalText.h"

#include "cache/CacheWarning.h"
#include "model/PathBytes.h"

#include <QStringList>
#include <QtGlobal>

#include <atomic>

#include <sys/stat.h>
#include <unistd.h>

namespace Cli {

ReviewResult WritingReview::show(TMatrix& entry, TMResList& matches, bool) {
    console_.beforeResults();
    writer_.write(entry, matches);
    return ReviewResult::Closed;
}

namespace {

bool showsLine(ProgressDisplay progress) {
    switch (progress) {
    case ProgressDisplay::Always:
        return true;
    case ProgressDisplay::Never:
        return false;
    case ProgressDisplay::Auto:
        break;
    }
    return isatty(STDERR_FILENO) != 0;
}

// While a status line is up, Qt's own messages (a thread abandoned after its
// time-out, from any thread) clear it first and are written in one piece;
// the line comes back at the next redraw.
std::atomic<bool> lineUp{false};
std::atomic<bool> lineLost{false};
QtMessageHandler previousHandler = nullptr;

void messageAroundLine(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (!lineUp.load() || previousHandler == nullptr) {
        if (previousHandler != nullptr) {
            previousHandler(type, context, text);
        }
        return;
    }
    const QByteArray bytes =
        "\r\033[K" + qFormatLogMessage(type, context, text).toLocal8Bit() + '\n';
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
    std::fflush(stderr);
    lineLost.store(true);
}

bool sameTerminal(std::FILE* results) {
    struct stat ours {};
    struct stat theirs {};
    return results != nullptr && isatty(fileno(results)) != 0 &&
           ::fstat(fileno(results), &theirs) == 0 && ::fstat(STDERR_FILENO, &ours) == 0 &&
           ours.st_rdev == theirs.st_rdev;
}

} // namespace

CliReceiver::CliReceiver(bool verbose, ProgressDisplay progress, std::FILE* results)
    : ConsoleReceiver(stderr, false), verbose_(verbose), results_(results),
      resultsOnTerminal_(sameTerminal(results)) {
    if (!showsLine(progress)) {
        return;
    }
    if (isatty(STDERR_FILENO) != 0) {
        resizes_ = std::make_unique<ResizeWatch>();
    }
    line_ = std::make_unique<StatusLine>(stderr, terminalColumns(STDERR_FILENO));
    previousHandler = qInstallMessageHandler(&messageAroundLine);
    lineUp.store(true);
    // Brings back a line that was cleared for other output, and keeps the
    // speed and the time left current while a slow file holds everything up.
    ticker_.setInterval(StatusLine::redrawEvery);
    QObject::connect(&ticker_, &QTimer::timeout, [this] { redraw(); });
    ticker_.start();
}

CliReceiver::~CliReceiver() {
    finish();
}

CliReceiver::Aside::Aside(CliReceiver& receiver) : receiver_(receiver) {
    if (receiver_.line_) {
        receiver_.line_->clear();
    }
}

CliReceiver::Aside::~Aside() {
    receiver_.redraw();
}

void CliReceiver::beforeDrawing() {
    if (resultsOnTerminal_) {
        // A group not yet flushed would land in the middle of the line.
        std::fflush(results_);
    }
    if (lineLost.exchange(false)) {
        line_->clear(); // a message took its place
    }
    if (resizes_ && ResizeWatch::resized()) {
        line_->setColumns(terminalColumns(STDERR_FILENO));
    }
}

void CliReceiver::redraw() {
    if (line_) {
        beforeDrawing();
        line_->update();
    }
}

void CliReceiver::logLine(const QString& line) {
    // Warnings say the search did less than asked (the cache could not be
    // written): a person must see them also without --verbose.
    if (verbose_ || Datastore::isWarningLine(line)) {
        const Aside aside(*this);
        ConsoleReceiver::logLine(line);
    }
}

void CliReceiver::progressReset(std::int64_t maximum) {
    ConsoleReceiver::progressReset(maximum);
    if (line_) {
        beforeDrawing();
        line_->reset(maximum);
    }
}

void CliReceiver::progressStep(std::int64_t amount, bool advance) {
    ConsoleReceiver::progressStep(amount, advance);
    if (line_) {
        beforeDrawing();
        line_->step(amount, advance);
    }
}

void CliReceiver::statusText(const QString& text) {
    // Without the line, busy texts are not written: a piped run holds log
    // lines only.
    if (line_) {
        beforeDrawing();
        line_->setBusy(text);
    }
}

void CliReceiver::skipped(const SkippedItem& item) {
    const Aside aside(*this);
    ConsoleReceiver::skipped(item);
}

bool CliReceiver::question(const QString& caption, const QString& text) {
    const Aside aside(*this);
    return ConsoleReceiver::question(caption, text);
}

void CliReceiver::handlerFailed(const QString& message) {
    const Aside aside(*this);
    ConsoleReceiver::handlerFailed(message);
}

void CliReceiver::beforeResults() {
    if (line_ && resultsOnTerminal_) {
        line_->clear();
    }
}

void CliReceiver::finish() {
    ticker_.stop();
    if (line_) {
        line_->finish();
        if (lineUp.exchange(false)) {
            qInstallMessageHandler(previousHandler);
        }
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
