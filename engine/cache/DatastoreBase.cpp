// SPDX-License-Identifier: GPL-3.0-or-later
#include "cache/DatastoreBase.h"

#include "cache/CacheWarning.h"
#include "defines/FileTime.h"
#include "messages/Messages.h"

#include <QDir>
#include <QFileInfo>

#include <optional>

namespace Datastore {

namespace {

// A folder path as the volume table expects it: clean, without a trailing
// "/" (except the root itself).
QString cleanFolder(const QString& folder) {
    return QDir::cleanPath(folder);
}

} // namespace

std::int64_t fileTimeOf(const struct timespec& time) noexcept {
    return fileTimeOfUnix(time.tv_sec, time.tv_nsec);
}

std::int64_t fileTimeNow() noexcept {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return fileTimeOf(now);
}

Base::Base(std::shared_ptr<Datastore::Shared> shared)
    : DB(shared->fileName), state_(std::move(shared)),
      folderLookup_(*this, "SELECT id FROM f WHERE did = ? AND folder = ?") {
    // Told by the first getter: a connection made before the search has
    // no one to tell yet.
    if (!cannotWrite().isEmpty()) {
        stopWriting(cannotWrite(), false, false);
    }
}

Base::~Base() = default;

std::int64_t Base::volumeId(const Drives::Drive& drive) {
    if (drive.id >= 0) {
        return drive.id;
    }
    std::int64_t id = -1;
    {
        // Another connection may insert the same key meanwhile; the insert
        // then does nothing and the lookup after it finds that row.
        Locks::Locker locker(state_->folderLock);
        if (!writesFailed()) {
            SQLite::Stmt insert(*this, "INSERT OR IGNORE INTO d (drive) VALUES(?)");
            insert.bind(1, drive.key);
            insert.step();
        }
        SQLite::Stmt lookup(*this, "SELECT id FROM d WHERE drive = ?");
        lookup.bind(1, drive.key);
        if (lookup.step()) {
            id = lookup.column(0).asInt64();
        }
    }
    if (id < 0 && writesFailed()) {
        return -1; // a volume the unwritable cache does not know: no folder of it is stored
    }
    if (id < 0) {
        throw SQLite::Exception(QStringLiteral("Volume row missing: %1").arg(drive.key));
    }
    state_->drives.setId(drive.key, id);
    return id;
}

CPath Base::makePath(const QString& folder, bool create) {
    const Drives::Location where = state_->drives.locate(cleanFolder(folder));
    CPath path;
    path.did = volumeId(where.drive);
    path.drive = where.drive.key;
    path.folder = where.folder;
    const auto key = std::make_pair(path.did, path.folder);
    if (const auto cached = pathCache_.find(key); cached != pathCache_.end()) {
        path.id = cached->second;
        return path;
    }
    path.id = folderId(path, create);
    if (path.id >= 0) {
        pathCache_.emplace(key, path.id);
    }
    return path;
}

CPath Base::makeFilePath(const QString& file, bool create) {
    const qsizetype slash = file.lastIndexOf(u'/');
    if (slash < 0) {
        throw EDriveNotFound(file);
    }
    CPath path = makePath(slash == 0 ? QStringLiteral("/") : file.left(slash), create);
    path.file = file.mid(slash + 1);
    return path;
}

std::int64_t Base::folderId(const CPath& location, bool create) {
    Locks::Locker locker(state_->folderLock);
    {
        SQLite::Resetter reset(folderLookup_);
        folderLookup_.bind(1, location.did);
        folderLookup_.bind(2, location.folder);
        if (folderLookup_.step()) {
            return folderLookup_.column(0).asInt64();
        }
    }
    if (!create || writesFailed()) {
        return -1;
    }
    // Another process (the command line beside the program) may have inserted
    // the folder since the lookup: then the insert does nothing and the
    // lookup finds that row.
    SQLite::Stmt insert(*this, "INSERT OR IGNORE INTO f (did, folder) VALUES(?,?)");
    insert.bind(1, location.did);
    insert.bind(2, location.folder);
    insert.step();
    if (changes() > 0) {
        return lastInsertId();
    }
    SQLite::Resetter reset(folderLookup_);
    return folderLookup_.step() ? folderLookup_.column(0).asInt64() : -1;
}

std::int64_t Base::folderTime(const QString& folder) {
    const CPath path = makePath(folder, true);
    SQLite::Stmt lookup(*this, "SELECT time FROM f WHERE id = ?;");
    lookup.bind(1, path.id);
    return lookup.step() ? lookup.column(0).asInt64() : 0;
}

void Base::clearPathCache() {
    pathCache_.clear();
}

void Base::writeOutPending() {
    Locks::Locker locker(state_->queueLock);
    writeOutLocked();
}

void Base::writeOutLocked() {
    auto& queue = state_->queue;
    if (queue.empty()) {
        return;
    }
    if (!state_->useDatasetCache.load(std::memory_order_relaxed) || writesFailed()) {
        queue.clear();
        return;
    }
    try {
        writeQueue();
    } catch (const std::exception& failure) {
        stopWriting(failure, true);
    }
}

void Base::stopWriting(const std::exception& failure, bool queueLocked) {
    stopWriting(QString::fromUtf8(failure.what()), queueLocked, true);
}

void Base::stopWriting(const QString& reason, bool queueLocked, bool warnNow) {
    {
        std::optional<Locks::Locker> locker;
        if (!queueLocked) {
            locker.emplace(state_->queueLock);
        }
        state_->queue.clear();
        if (state_->failureReason.isEmpty()) {
            state_->failureReason = reason.simplified();
        }
    }
    if (!state_->writesFailed.exchange(true) && !immutable()) {
        // The failed transaction's pages may stay in the log; an emptied log
        // gives that space back. With other connections still reading this
        // may not succeed now; the last connection to close tries again.
        try {
            exec("PRAGMA wal_checkpoint(TRUNCATE)");
        } catch (const std::exception&) {
        }
    }
    if (warnNow) {
        warnOnce(queueLocked);
    }
}

void Base::warnOnce(bool queueLocked) {
    if (!writesFailed() || state_->warned.exchange(true)) {
        return;
    }
    QString reason;
    {
        std::optional<Locks::Locker> locker;
        if (!queueLocked) {
            locker.emplace(state_->queueLock);
        }
        reason = state_->failureReason;
    }
    postLogLine(warningLine(
        QStringLiteral("the cache %1 cannot be written (%2); this search goes on without "
                       "saving signatures")
            .arg(QFileInfo(state_->fileName).absoluteFilePath(), reason)));
}

void Base::writeQueue() {
    auto& queue = state_->queue;
    if (!insertSignature_) {
        insertSignature_.emplace(*this, "INSERT OR REPLACE INTO m (fid, file, size, time, flags, "
                                        "data) VALUES(?, ?, ?, ?, ?, ?)");
    }
    SQLite::Stmt& insert = *insertSignature_;
    // One transaction per write-out: all or none of the batch, and one
    // synchronisation instead of 51.
    SQLite::Trans transaction(*this, SQLite::Immediate);
    for (const PendingWrite& write : queue) {
        SQLite::Resetter reset(insert);
        insert.bind(1, write.folderId);
        insert.bind(2, write.file);
        insert.bind(3, write.size);
        insert.bind(4, write.modified);
        insert.bind(5, static_cast<std::int32_t>(write.movie));
        insert.bind(6, &write.matrix, static_cast<std::int32_t>(sizeof(MatrixData)));
        insert.step();
    }
    transaction.commit();
    queue.clear();
}

} // namespace Datastore
