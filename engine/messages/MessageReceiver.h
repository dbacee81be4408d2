// SPDX-License-Identifier: GPL-3.0-or-later
// What handles the main-window messages: the main window, the command line's
// console, or a test's recorder. Every function is called on the main thread
// (the thread that installed the receiver), one at a time.
#pragma once

#include "messages/Messages.h"

#include <QString>

#include <cstdint>
#include <memory>

class MessageReceiver {
public:
    virtual ~MessageReceiver() = default;

    // msgLogLine: line is the "[%H:%M:%S] " stamp followed by the text.
    virtual void logLine(const QString& line) = 0;
    // msgProgressReset: position 0, maximum := maximum. Queued steps are
    // already gone.
    virtual void progressReset(std::int64_t maximum) = 0;
    // msgProgressStep: see postProgressStep.
    virtual void progressStep(std::int64_t amount, bool advance) = 0;
    // msgQueryPriority: the reply.
    virtual std::int32_t queryPriority() = 0;
    // msgShowGroup: the group is now the receiver's; the reply goes back.
    virtual std::int32_t showGroup(std::shared_ptr<TPerformInfo> group) = 0;
    // msgStatusText: the newest busy text; empty ends the busy state.
    virtual void statusText(const QString& text) = 0;
    // msgBrokenFile.
    virtual void brokenFile(const QString& path) = 0;
    // msgOpenFile.
    virtual void openFile(const OpenFileRequest& request) = 0;
    // msgQuestion: true for Yes.
    virtual bool question(const QString& caption, const QString& text) = 0;
    // msgSkipped. The default logs skippedLine(item) as a log line (with its
    // stamp), which is what the window's log book shows.
    virtual void skipped(const SkippedItem& item);

    // A handler of a queued message raised: the failure stops at the channel
    // (a sender waiting for it gets the no-receiver reply). The default writes
    // the message to the log output; the main window shows it.
    virtual void handlerFailed(const QString& message);
};
