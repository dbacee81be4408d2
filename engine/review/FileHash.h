// SPDX-License-Identifier: GPL-3.0-or-later
// The CRC-32 of a file's bytes, read in chunks so that it can be stopped, and
// a job that computes it on a thread of its own so that a large video never
// holds up the main thread.
#pragma once

#include "review/FileFacts.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace Threads {
class Thread;
}

namespace Reviewing {

struct HashJobState; // what a job shares with its thread

// The CRC-32 of the file, or nothing when it cannot be read or `cancel` was
// set before the end. Any thread.
std::optional<std::uint32_t> crc32OfFile(const QString& path,
                                         const std::atomic<bool>* cancel = nullptr);

// The checksum as the window shows it: 8 upper-case hex digits.
QString hashText(std::uint32_t crc);

// Computes the checksum of one file on a "FileHash" thread.
//
// Threads: make, cancel and destroy it on one thread, which must run an event
// loop. `done` runs there, queued, with the text (empty when the file could
// not be read), unless the job was cancelled or destroyed first. Destruction
// cancels and returns within the framework's end wait; the thread reads at
// most one more chunk.
class FileHashJob {
public:
    using Done = std::function<void(const QString& path, const QString& hashText)>;

    FileHashJob(const QString& path, Done done);
    ~FileHashJob();
    FileHashJob(const FileHashJob&) = delete;
    FileHashJob& operator=(const FileHashJob&) = delete;

    // done will not run any more.
    void cancel();
    const QString& path() const noexcept { return path_; }

private:
    QString path_;
    std::unique_ptr<QObject> relay_; // receives the answer on the job's thread
    std::shared_ptr<HashJobState> shared_;
    std::shared_ptr<Threads::Thread> worker_;
};

// The checksum text of the file (empty when it cannot be read), computed on a
// thread while the calling main thread keeps serving events. For steps that
// must have the answer before they go on, such as the auto-delete pass.
QString hashTextWaiting(const QString& path);

// Records a job's answer: Done with the text, or Failed when it is empty.
void takeHash(FileFacts& facts, const QString& hashText);

// Hashes (waiting) the sides whose checksum is still pending, and only when
// the checksum is what decides whether the pair is identical: files that
// differ in size, pixels or type are never read.
Identity settleIdentity(FileFacts& first, FileFacts& candidate);

} // namespace Reviewing
