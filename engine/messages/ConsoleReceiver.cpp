// SPDX-License-Identifier: GPL-3.0-or-later
#include "messages/ConsoleReceiver.h"

#include "Threads/Threads.h"

#include <algorithm>

#include <unistd.h>

namespace {

// Cells between the brackets; for example, a bar at 500 permille fills 15 of the 30 with '#'.
constexpr int kBarWidth = 30;

} // namespace

// The bar is drawn only when isatty reports the stream as a terminal, so redirected output gets
// plain lines and no escape codes.
ConsoleReceiver::ConsoleReceiver(std::FILE* out) : ConsoleReceiver(out, isatty(fileno(out)) != 0) {}

ConsoleReceiver::ConsoleReceiver(std::FILE* out, bool drawProgress)
    : out_(out), drawProgress_(drawProgress) {}

// Erases a bar still on screen, so the terminal is not left with a half line.
ConsoleReceiver::~ConsoleReceiver() {
    clearBar();
}

std::vector<std::shared_ptr<TPerformInfo>> ConsoleReceiver::takeGroups() {
    // Leaves groups_ empty, so the next call returns only groups shown after this one.
    return std::exchange(groups_, {});
}

void ConsoleReceiver::logLine(const QString& line) {
    writeLine(line);
}

void ConsoleReceiver::writeLine(const QString& text) {
    // The bar goes first, or the line would be printed after it on the same row; the bar is then
    // redrawn below the line.
    clearBar();
    std::fprintf(out_, "%s\n", qUtf8Printable(text));
    std::fflush(out_);
    drawBar(true);
}

void ConsoleReceiver::skipped(const SkippedItem& item) {
    // The count is raised before the line is written.
    ++skipCounts_.at(static_cast<std::size_t>(item.reason));
    writeLine(skippedText(item));
}

void ConsoleReceiver::progressReset(std::int64_t maximum) {
    // A negative maximum counts as 0, which hides the bar unless a busy text is set.
    maximum_ = std::max<std::int64_t>(maximum, 0);
    position_ = 0;
    drawBar(true);
}

void ConsoleReceiver::progressStep(std::int64_t amount, bool advance) {
    // Absolute position; an advance of 0 counts as 1, so at position 5 a step (0, true) gives 6.
    if (!advance) {
        position_ = amount;
    } else {
        position_ += amount != 0 ? amount : 1;
    }
    // Not forced: a step that leaves the shown permille unchanged draws nothing.
    drawBar(false);
}

std::int32_t ConsoleReceiver::queryPriority() {
    return lowPriority_ ? Threads::IdlePriority : 0;
}

std::int32_t ConsoleReceiver::showGroup(std::shared_ptr<TPerformInfo> group) {
    groups_.push_back(std::move(group));
    return groupReply_;
}

void ConsoleReceiver::statusText(const QString& text) {
    // A repeated text is neither redrawn nor, without a bar, printed twice.
    if (text == busy_) {
        return;
    }
    busy_ = text;
    if (drawProgress_) {
        drawBar(true);
    } else if (!text.isEmpty()) {
        std::fprintf(out_, "%s\n", qUtf8Printable(text));
        std::fflush(out_);
    }
}

void ConsoleReceiver::brokenFile(const QString& path) {
    brokenFiles_.append(path);
}

void ConsoleReceiver::openFile(const OpenFileRequest&) {
    // Nothing to open without windows.
}

bool ConsoleReceiver::question(const QString& caption, const QString& text) {
    clearBar();
    QString shown = text;
    // Newlines become spaces and simplified collapses runs of blanks, so the question stays on one
    // line.
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fprintf(out_, "%s %s [Yes]\n", qUtf8Printable(caption),
                 qUtf8Printable(shown.simplified()));
    std::fflush(out_);
    drawBar(true);
    return true;
}

void ConsoleReceiver::clearBar() {
    if (barVisible_) {
        // Carriage return plus the ANSI erase-to-end-of-line code wipes the bar's row.
        std::fputs("\r\033[K", out_);
        std::fflush(out_);
        barVisible_ = false;
    }
}

// Redraws only when what it shows changes, so that a flood of steps costs
// almost nothing.
void ConsoleReceiver::drawBar(bool force) {
    // With neither a maximum nor a busy text there is nothing to show.
    if (!drawProgress_ || (maximum_ <= 0 && busy_.isEmpty())) {
        clearBar();
        return;
    }
    // A position past the end counts as full: with maximum 200, position 250 gives 1000 permille,
    // and position 37 gives 185.
    const std::int64_t position = std::clamp<std::int64_t>(position_, 0, maximum_);
    const int permille = maximum_ > 0 ? static_cast<int>(position * 1000 / maximum_) : 0;
    if (!force && barVisible_ && permille == shownPermille_) {
        return;
    }
    shownPermille_ = permille;
    QByteArray line = "\r\033[K";
    if (maximum_ > 0) {
        // Integer division: 185 permille fills 5 cells and shows " 18.5%".
        const int filled = permille * kBarWidth / 1000;
        line += '[' + QByteArray(filled, '#') + QByteArray(kBarWidth - filled, '-') + ']';
        line += QByteArray::number(permille / 10.0, 'f', 1).rightJustified(6) + '%';
    }
    if (!busy_.isEmpty()) {
        line += ' ' + busy_.toUtf8();
    }
    std::fputs(line.constData(), out_);
    std::fflush(out_);
    barVisible_ = true;
}
