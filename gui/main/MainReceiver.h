// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's side of the message channel: log lines into the log
// book, progress onto the progress bar and the task bar, busy texts into the
// busy state, the priority from CheckPriority, broken files deleted when
// CheckBroken says so, files opened, questions asked. Groups never arrive
// here: SearchService hands them to the result presentation.
//
// Threads: main thread only (the channel calls it there).
#pragma once

#include "messages/MessageReceiver.h"

class TFormMain;

class TMainReceiver : public MessageReceiver {
public:
    explicit TMainReceiver(TFormMain& window);

    void logLine(const QString& line) override;
    void progressReset(std::int64_t maximum) override;
    void progressStep(std::int64_t amount, bool advance) override;
    std::int32_t queryPriority() override;
    std::int32_t showGroup(std::shared_ptr<TPerformInfo> group) override;
    void statusText(const QString& text) override;
    void brokenFile(const QString& path) override;
    void openFile(const OpenFileRequest& request) override;
    bool question(const QString& caption, const QString& text) override;
    void handlerFailed(const QString& message) override;

private:
    void setPosition(std::int64_t position);

    TFormMain& window_;
};
