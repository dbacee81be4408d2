// SPDX-License-Identifier: GPL-3.0-or-later
// The signature store: a file (volume, folder, name, size, modification time)
// to its signature, the person's not-a-match decisions, and the stamps of
// searched folders.
//
// Threads
// - Store: the main thread's connection; its flags are set there when a
//   search starts and read by the getters' write-outs on other threads.
// - Getter: one per filling worker, on that worker's thread. New signatures
//   go into the queue all connections share; the 51st pending write writes
//   them all out on the connection that queued it, under the queue lock.
//   Destroying a getter, on whatever thread, writes out what is pending.
// - Updator and CacheUpdator: their own connection, on their own thread.
//
// Not-a-match pairs name rows of table m. Entries whose signature was only
// queued have no row yet: the store writes the queue out before it records
// or reads pairs and finds the rows of such entries by their file, so a
// decision is never refused because its write was pending. An entry that has
// no row even then (the signature cache is switched off) is left out.
#pragma once

#include "Threads/Threads.h"
#include "cache/DatastoreBase.h"
#include "cache/IdProvider.h"
#include "model/Results.h"
#include "model/TMatrix.h"

#include <QHash>
#include <QStringList>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <unordered_set>
#include <vector>

namespace Datastore {

// Computes a signature on a cache miss. The loader service implements it;
// tests call coreMatrixLoad directly. Fills entry.matrix and entry.movie and
// returns true, or returns false when the file cannot be analysed. Called on
// the getter's thread.
class ImageLoader {
public:
    virtual ~ImageLoader() = default;
    virtual bool load(TMatrix& entry) = 0;
    // Lets go of resources kept between loads (idle loader threads) when a
    // filling stage ends.
    virtual void releaseIdle() {}
    // Whether a load that was given up on may still be running in the core
    // library (the library must not be restarted under it).
    virtual bool mayStillRun() const { return false; }
};

class Store : public Base {
public:
    // Opens a connection to shared's file and records the row id of every
    // volume of the volume table, inserting the new ones.
    explicit Store(std::shared_ptr<Datastore::Shared> shared);
    // The same with a Shared of its own over drives and fileName.
    Store(Drives& drives, const QString& fileName = CacheFileName);

    bool useDatasetCache() const noexcept { return state_->useDatasetCache; }
    void setUseDatasetCache(bool on) noexcept { state_->useDatasetCache = on; }
    bool useNotAMatch() const noexcept { return state_->useNotAMatch; }
    void setUseNotAMatch(bool on) noexcept { state_->useNotAMatch = on; }
    bool rescan() const noexcept { return state_->rescan; }
    void setRescan(bool on) noexcept { state_->rescan = on; }

    // Records that no valid partner is similar to entry. False when
    // useNotAMatch is off, when entry or every partner has no row, or when
    // the cache cannot be written (stopWriting). Writes the pending queue out
    // first and fills in the cacheId of entries it finds. One transaction for
    // all pairs.
    bool addNotMatches(TMatrix& entry, const std::vector<TMatrix*>& partners);
    // Removes from partners (keeping the order of the rest) every partner
    // recorded as not similar to entry, whichever of the two was the entry
    // when the pair was recorded. True when one was removed; false when
    // useNotAMatch is off.
    bool dropNotMatches(TMatrix& entry, std::vector<TMatrix*>& partners);
    // The same over a group's matches, whose other entries are the partners.
    bool addNotMatches(TMatrix& entry, const TMResList& matches);
    // Partners in braces: {&a, &b} would otherwise also read as the iterator
    // range of a TMResList.
    bool addNotMatches(TMatrix& entry, std::initializer_list<TMatrix*> partners) {
        return addNotMatches(entry, std::vector<TMatrix*>(partners));
    }
    bool dropNotMatches(TMatrix& entry, TMResList& matches);

    // The row id of entry's file with entry's size and time, 0 when the
    // cache has none; sets entry.cacheId when found. Does not write out the
    // queue.
    std::int64_t rowIdOf(TMatrix& entry);
    // Writes the pending queue out on this connection.
    void flushPending() { writeOutPending(); }
};

class Getter : public Base {
public:
    // A connection of its own to the store's file; loader (not owned) must
    // outlive the getter.
    Getter(std::shared_ptr<Datastore::Shared> shared, ImageLoader& loader);
    // Writes out what is pending. A failure cannot leave a destructor: it is
    // posted to the log, and the writes stay queued for the next write-out.
    ~Getter() override;

    // Fills entry from the cache when folder, name, size and time match;
    // otherwise has the loader compute the signature and queues its write.
    // True when entry then holds a signature (valid = 1). A cache that fails
    // to read or write is passed by (stopWriting); the loader still runs. A
    // file on a file system the volume table does not hold is analysed and
    // not cached. With rescan set the cache is not read: every file is
    // analysed, and its signature is queued as on a miss.
    bool get(TMatrix& entry);
    // Writes the pending queue out now; a failure stops writing for the run.
    void flushPending() { writeOutPending(); }

private:
    // The folder row of fileName's folder (id -1 when it is not stored) with
    // the file's name, and entry filled from the cache when it knows the
    // file (valid = 1). Raises SQLite::Exception.
    CPath lookUp(const QString& fileName, qsizetype slash, TMatrix& entry);

    ImageLoader& loader_;
    SQLite::Stmt lookup_;
    // Folder path as given -> its folder row. A getter lives for one search,
    // so finding the volume of a folder (symbolic links resolved, device
    // numbers read) is done once per folder and search, not once per file.
    QHash<QString, CPath> folders_;
};

// Stamps searched folders with the time of their last completed update.
class Updator : public IDProvider, public Base {
public:
    explicit Updator(std::shared_ptr<Datastore::Shared> shared);
    // Stamps every folder of the list with the current time, creating the
    // rows that are missing, in one transaction; a folder on a file system
    // the volume table does not hold is left out. Always true.
    bool stampFolders(const QStringList& folders);
};

// "cache::update": posts 507, stamps the directories, posts 508.
class CacheUpdator : public Threads::Thread {
public:
    CacheUpdator(std::shared_ptr<Datastore::Shared> shared, QStringList directories);

protected:
    std::int32_t execute(void* parameter) override;

private:
    std::shared_ptr<Datastore::Shared> state_;
    const QStringList directories_;
};

} // namespace Datastore
