// SPDX-License-Identifier: GPL-3.0-or-later
// What every connection of the signature store shares, and the connection
// class under them all: volume ids, folder ids with a per-connection path
// cache, and the write-out of the pending signature writes.
//
// Threads: a Shared is used from any thread (the volume table, the folder
// lock, the queue lock and the atomic flags guard it). A Base, like every
// connection, belongs to one thread at a time; its path cache is its own.
//
// Errors: SQLite::Exception for database failures, EDriveNotFound for a path
// on no mounted file system (after one refresh of the volume table).
#pragma once

#include "Threads/Locks.h"
#include "cache/DatastoreDB.h"
#include "cache/Drives.h"
#include "defines/core_allocatable.h"
#include "defines/core_allocator.h"

#include <dorvane/core.h>

#include <QString>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <utility>

#include <time.h>

namespace Datastore {

// File times: 100 ns units since 1601-01-01 UTC.
std::int64_t fileTimeOf(const struct timespec& time) noexcept;
std::int64_t fileTimeNow() noexcept;

// One signature waiting to be written. It holds its own copy of what it
// writes: the entry it came from may be gone by the time the queue is
// written out.
struct PendingWrite {
    std::int64_t folderId = -1;
    QString file;
    std::int64_t size = 0;
    std::int64_t modified = 0;
    std::uint16_t movie = 0;
    MatrixData matrix{};
};

// The state all connections to one cache file share. The program has one;
// tests make one per temporary file.
class Shared {
public:
    Shared(Drives& drives, QString fileName = CacheFileName)
        : drives(drives), fileName(std::move(fileName)) {}
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;

    Drives& drives; // outlives every connection
    const QString fileName;
    Locks::Fast folderLock;   // around every folder lookup-or-insert
    Locks::Section queueLock; // around the queue and its write-out
    std::deque<PendingWrite, core_allocator<PendingWrite>> queue;
    // Written by the main thread when a search starts, read by workers.
    std::atomic<bool> useDatasetCache{true};
    std::atomic<bool> useNotAMatch{true};
    // Read no cached signature: every file is analysed again, and its new
    // signature replaces the cached one (when signatures are saved).
    std::atomic<bool> rescan{false};
    // Set when a write to the file failed (a full disk, a read-only file):
    // from then on nothing more is written for the rest of the run, and the
    // search goes on with what the cache can still read.
    std::atomic<bool> writesFailed{false};
    std::atomic<bool> warned{false};
    QString failureReason; // the first failure's text; under queueLock
};

// A resolved location: folder row (-1 when not stored), volume row and key,
// folder text, and the file name when it names a file.
struct CPath {
    std::int64_t id = -1;
    std::int64_t did = -1;
    QString drive;
    QString folder;
    QString file;
};

class Base : public DB, public core_allocatable {
public:
    explicit Base(std::shared_ptr<Datastore::Shared> shared);
    ~Base() override;

    // The folder of an absolute folder path. create: insert the folder row
    // when it is missing; otherwise id is -1 then.
    CPath makePath(const QString& folder, bool create);
    // The folder of an absolute file path (created unless create is false),
    // with file set to the name after the last "/".
    CPath makeFilePath(const QString& file, bool create = true);
    // The folder row of a location, inserted when missing and create is set;
    // -1 otherwise.
    std::int64_t folderId(const CPath& location, bool create);
    // The row id of a volume, inserted when the cache does not know it yet,
    // and recorded in the volume table; -1 for an unknown volume once writing
    // has failed.
    std::int64_t volumeId(const Drives::Drive& drive);
    // The stamp of a folder's last completed update, 0 when none. Creates
    // the folder row when it is missing.
    std::int64_t folderTime(const QString& folder);
    // Forgets the resolved folders (after a purge moved or dropped some).
    void clearPathCache();

    const std::shared_ptr<Datastore::Shared>& shared() const noexcept { return state_; }

    // Gives up writing for this run after a failure: drops the pending queue,
    // asks for the write-ahead log to be emptied (so a log left by a failed
    // write does not fill the disk for later runs) and, with warnNow, posts
    // the warning (once per shared state). Takes the queue lock unless
    // queueLocked.
    void stopWriting(const std::exception& failure, bool queueLocked = false);
    void stopWriting(const QString& reason, bool queueLocked, bool warnNow);
    // Posts the warning unless writing goes on or it was posted before.
    void warnOnce(bool queueLocked = false);
    bool writesFailed() const noexcept { return state_->writesFailed.load(); }

protected:
    // Writes the pending queue out on this connection, in queue order, in one
    // transaction; discards it when useDatasetCache is off or writing has
    // failed before. Takes the queue lock. A failed write-out stops writing
    // (stopWriting) instead of raising: the signatures are kept by the search
    // all the same.
    void writeOutPending();
    // The same with the queue lock already held.
    void writeOutLocked();

    std::shared_ptr<Datastore::Shared> state_;

private:
    // One transaction with every queued write; raises on failure.
    void writeQueue();

    SQLite::Stmt folderLookup_;
    std::optional<SQLite::Stmt> insertSignature_;
    std::map<std::pair<std::int64_t, QString>, std::int64_t> pathCache_;
};

} // namespace Datastore
