// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's receiver: log lines (with their stamp) and busy texts go
// to a console stream (stderr by default); a progress bar is drawn there only
// when the stream is a terminal. Result groups and broken files are collected
// for the command line to report; files and folders left out are written to
// the stream as they come and counted by reason. Main thread only, like every
// receiver.
#pragma once

#include "messages/MessageReceiver.h"

#include <QStringList>

#include <cstdio>
#include <vector>

class ConsoleReceiver : public MessageReceiver {
public:
    // The bar is drawn when out is a terminal.
    explicit ConsoleReceiver(std::FILE* out = stderr);
    ConsoleReceiver(std::FILE* out, bool drawProgress);
    ~ConsoleReceiver() override;
    ConsoleReceiver(const ConsoleReceiver&) = delete;
    ConsoleReceiver& operator=(const ConsoleReceiver&) = delete;

    // The reply to priority queries: Threads::IdlePriority when low is set.
    void setLowPriority(bool low) { lowPriority_ = low; }
    // The reply to groups shown (1 go on by default).
    void setGroupReply(std::int32_t reply) { groupReply_ = reply; }

    // Groups received so far, in order; the caller takes them.
    std::vector<std::shared_ptr<TPerformInfo>> takeGroups();
    const QStringList& brokenFiles() const { return brokenFiles_; }
    // Files and folders left out so far, by reason.
    const SkipCounts& skipCounts() const { return skipCounts_; }

    void logLine(const QString& line) override;
    void progressReset(std::int64_t maximum) override;
    void progressStep(std::int64_t amount, bool advance) override;
    std::int32_t queryPriority() override;
    std::int32_t showGroup(std::shared_ptr<TPerformInfo> group) override;
    void statusText(const QString& text) override;
    void brokenFile(const QString& path) override;
    void openFile(const OpenFileRequest& request) override;
    // Nobody may be there to answer: writes the question to the console and
    // answers Yes, so slow work is waited for rather than dropped.
    bool question(const QString& caption, const QString& text) override;
    // Counts it and writes skippedLine(item) to the stream (see skippedText).
    void skipped(const SkippedItem& item) override;

protected:
    // The line skipped writes; the command line escapes the name for the
    // terminal here.
    virtual QString skippedText(const SkippedItem& item) const { return skippedLine(item); }
    // Writes one line to the stream without breaking the progress bar.
    void writeLine(const QString& text);

private:
    void clearBar();
    void drawBar(bool force);

    std::FILE* out_;
    const bool drawProgress_;
    bool lowPriority_ = false;
    std::int32_t groupReply_ = 1;
    std::int64_t maximum_ = 0;
    std::int64_t position_ = 0;
    int shownPermille_ = -1; // what the bar shows now; -1 none
    bool barVisible_ = false;
    QString busy_;
    std::vector<std::shared_ptr<TPerformInfo>> groups_;
    QStringList brokenFiles_;
    SkipCounts skipCounts_{};
};
