// SPDX-License-Identifier: GPL-3.0-or-later
// A receiver for tests: records every message in the order handled and
// answers sent messages with configurable replies. Thread-safe: handlers run
// on the main thread, records may be read from any thread.
#pragma once

#include "messages/MessageReceiver.h"

#include <mutex>
#include <vector>

class RecordingReceiver : public MessageReceiver {
public:
    struct Record {
        int message = 0; // msgLogLine ... msgSkipped
        QString text;    // stamped log line, status text, broken, opened or skipped file, question
        std::int64_t number = 0; // progress maximum or step amount
        bool flag = false;       // step advances; opened file is a movie
        std::shared_ptr<TPerformInfo> group;
    };

    std::vector<Record> records() const;
    std::vector<Record> recordsOf(int message) const;
    // The skipped messages in full (their records hold only the path).
    std::vector<SkippedItem> skippedItems() const;
    void clear();

    void setPriorityReply(std::int32_t reply);
    void setGroupReply(std::int32_t reply);
    // The answer to questions (Yes by default).
    void setQuestionReply(bool yes);

    void logLine(const QString& line) override;
    void progressReset(std::int64_t maximum) override;
    void progressStep(std::int64_t amount, bool advance) override;
    std::int32_t queryPriority() override;
    std::int32_t showGroup(std::shared_ptr<TPerformInfo> group) override;
    void statusText(const QString& text) override;
    void brokenFile(const QString& path) override;
    void openFile(const OpenFileRequest& request) override;
    bool question(const QString& caption, const QString& text) override;
    void skipped(const SkippedItem& item) override;

private:
    void add(Record record);

    mutable std::mutex mutex_;
    std::vector<Record> records_;
    std::vector<SkippedItem> skipped_;
    std::int32_t priorityReply_ = 0;
    std::int32_t groupReply_ = 1;
    bool questionReply_ = true;
};
