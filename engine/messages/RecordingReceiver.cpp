// SPDX-License-Identifier: GPL-3.0-or-later
#include "messages/RecordingReceiver.h"

#include <utility>

// Returns a copy made under the lock, so a test can read while handlers still record.
std::vector<RecordingReceiver::Record> RecordingReceiver::records() const {
    std::lock_guard lock(mutex_);
    return records_;
}

// Keeps the records of one message number, in the order they arrived.
std::vector<RecordingReceiver::Record> RecordingReceiver::recordsOf(int message) const {
    std::lock_guard lock(mutex_);
    std::vector<Record> matching;
    for (const Record& record : records_) {
        if (record.message == message) {
            matching.push_back(record);
        }
    }
    return matching;
}

// The configured replies stay as they are; only records and skipped items go.
void RecordingReceiver::clear() {
    std::lock_guard lock(mutex_);
    records_.clear();
    skipped_.clear();
}

void RecordingReceiver::setPriorityReply(std::int32_t reply) {
    std::lock_guard lock(mutex_);
    priorityReply_ = reply;
}

void RecordingReceiver::setGroupReply(std::int32_t reply) {
    std::lock_guard lock(mutex_);
    groupReply_ = reply;
}

void RecordingReceiver::setQuestionReply(bool yes) {
    std::lock_guard lock(mutex_);
    questionReply_ = yes;
}

// The handlers that return a reply lock on their own rather than calling add, so the recorded
// reply and the returned one are read under one lock.
void RecordingReceiver::add(Record record) {
    std::lock_guard lock(mutex_);
    records_.push_back(std::move(record));
}

void RecordingReceiver::logLine(const QString& line) {
    // The fields are message, text, number, flag and group; the fields a message does not use stay
    // empty, 0 or false.
    add({msgLogLine, line, 0, false, nullptr});
}

void RecordingReceiver::progressReset(std::int64_t maximum) {
    add({msgProgressReset, {}, maximum, false, nullptr});
}

void RecordingReceiver::progressStep(std::int64_t amount, bool advance) {
    add({msgProgressStep, {}, amount, advance, nullptr});
}

std::int32_t RecordingReceiver::queryPriority() {
    std::lock_guard lock(mutex_);
    // The number field holds the reply given.
    records_.push_back({msgQueryPriority, {}, priorityReply_, false, nullptr});
    return priorityReply_;
}

std::int32_t RecordingReceiver::showGroup(std::shared_ptr<TPerformInfo> group) {
    std::lock_guard lock(mutex_);
    // The record keeps the group, so it stays alive for the test to inspect.
    records_.push_back({msgShowGroup, {}, groupReply_, false, std::move(group)});
    return groupReply_;
}

void RecordingReceiver::statusText(const QString& text) {
    add({msgStatusText, text, 0, false, nullptr});
}

void RecordingReceiver::brokenFile(const QString& path) {
    add({msgBrokenFile, path, 0, false, nullptr});
}

void RecordingReceiver::openFile(const OpenFileRequest& request) {
    // The flag holds whether the file is a movie.
    add({msgOpenFile, request.fileName, 0, request.movie, nullptr});
}

bool RecordingReceiver::question(const QString& caption, const QString& text) {
    std::lock_guard lock(mutex_);
    // Caption and text are joined by a newline; the flag holds the answer given.
    records_.push_back(
        {msgQuestion, caption + QLatin1Char('\n') + text, 0, questionReply_, nullptr});
    return questionReply_;
}

void RecordingReceiver::skipped(const SkippedItem& item) {
    std::lock_guard lock(mutex_);
    // The record keeps only the path; the full item goes to skipped_.
    records_.push_back({msgSkipped, item.path, 0, false, nullptr});
    skipped_.push_back(item);
}

std::vector<SkippedItem> RecordingReceiver::skippedItems() const {
    std::lock_guard lock(mutex_);
    return skipped_;
}
