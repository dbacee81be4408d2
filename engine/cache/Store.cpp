// SPDX-License-Identifier: GPL-3.0-or-later
#include "cache/Store.h"

#include "language/Text.h"
#include "language/TextIds.h"
#include "messages/Messages.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace Datastore {

// ---- Store ----

Store::Store(std::shared_ptr<Datastore::Shared> shared) : Base(std::move(shared)) {
    for (const Drives::Drive& volume : state_->drives.volumes()) {
        Drives::Drive unknown = volume;
        unknown.id = -1; // the ids may belong to a cache file deleted since
        try {
            volumeId(unknown);
        } catch (const SQLite::Exception& failure) {
            // A cache that cannot take a new volume row still serves the
            // volumes it knows; the search goes on without writing. The
            // first getter tells: nobody listens before the search.
            stopWriting(QString::fromUtf8(failure.what()), false, false);
        }
    }
}

Store::Store(Drives& drives, const QString& fileName)
    : Store(std::make_shared<Datastore::Shared>(drives, fileName)) {}

std::int64_t Store::rowIdOf(TMatrix& entry) {
    if (entry.cacheId != 0) {
        return entry.cacheId;
    }
    CPath path;
    try {
        path = makeFilePath(entry.path(), false);
    } catch (const EDriveNotFound&) {
        return 0; // a file system gone since the search: no row to name
    }
    if (path.id < 0) {
        return 0;
    }
    SQLite::Stmt lookup(*this, "SELECT id FROM m WHERE fid = ? AND file = ? AND size = ? AND "
                               "time = ? LIMIT 1");
    lookup.bind(1, path.id);
    lookup.bind(2, path.file);
    lookup.bind(3, entry.size);
    lookup.bind(4, entry.modified);
    if (lookup.step()) {
        entry.cacheId = lookup.column(0).asInt64();
    }
    return entry.cacheId;
}

bool Store::addNotMatches(TMatrix& entry, const std::vector<TMatrix*>& partners) {
    if (!useNotAMatch()) {
        return false;
    }
    writeOutPending();
    const std::int64_t mid = rowIdOf(entry);
    if (mid == 0) {
        return false;
    }
    IDProvider others(2);
    for (TMatrix* partner : partners) {
        if (partner != nullptr && partner->valid != 0 && rowIdOf(*partner) != 0) {
            others.push(partner->cacheId);
        }
    }
    if (others.size() == 0) {
        return false;
    }
    if (writesFailed()) {
        return false; // the warning has told that nothing is saved
    }
    try {
        SQLite::Stmt insert(*this, "INSERT OR IGNORE INTO n (mid, nid) VALUES(?,?)");
        insert.bind(1, mid);
        insert.executeAll(others, 0);
    } catch (const SQLite::Exception& failure) {
        stopWriting(failure);
        return false;
    }
    return true;
}

bool Store::dropNotMatches(TMatrix& entry, std::vector<TMatrix*>& partners) {
    if (!useNotAMatch()) {
        return false;
    }
    writeOutPending();
    const std::int64_t id = rowIdOf(entry);
    if (id == 0) {
        return false;
    }
    std::unordered_set<std::int64_t> declared;
    SQLite::Stmt pairs(*this,
                       "SELECT nid FROM n WHERE mid = ?1 UNION SELECT mid FROM n WHERE nid = ?1");
    pairs.bind(1, id);
    while (pairs.step()) {
        declared.insert(pairs.column(0).asInt64());
    }
    if (declared.empty()) {
        return false;
    }
    const auto end = std::remove_if(partners.begin(), partners.end(), [&](TMatrix* partner) {
        return partner != nullptr && rowIdOf(*partner) != 0 &&
               declared.count(partner->cacheId) != 0;
    });
    const bool removed = end != partners.end();
    partners.erase(end, partners.end());
    return removed;
}

namespace {

std::vector<TMatrix*> othersOf(const TMResList& matches) {
    std::vector<TMatrix*> others;
    others.reserve(matches.size());
    for (const TMRes& match : matches) {
        others.push_back(match.other);
    }
    return others;
}

} // namespace

bool Store::addNotMatches(TMatrix& entry, const TMResList& matches) {
    return addNotMatches(entry, othersOf(matches));
}

bool Store::dropNotMatches(TMatrix& entry, TMResList& matches) {
    std::vector<TMatrix*> others = othersOf(matches);
    if (!dropNotMatches(entry, others)) {
        return false;
    }
    const std::unordered_set<const TMatrix*> kept(others.begin(), others.end());
    std::erase_if(matches, [&](const TMRes& match) { return kept.count(match.other) == 0; });
    return true;
}

// ---- Getter ----

Getter::Getter(std::shared_ptr<Datastore::Shared> shared, ImageLoader& loader)
    : Base(std::move(shared)), loader_(loader),
      lookup_(*this, "SELECT id, flags, data FROM m WHERE fid = ? AND file = ? AND size = ? AND "
                     "time = ? LIMIT 1") {
    warnOnce();
}

Getter::~Getter() {
    try {
        writeOutPending();
    } catch (const std::exception& failure) {
        postLogLine(QString::fromUtf8(failure.what()));
    }
}

bool Getter::get(TMatrix& entry) {
    const QString fileName = entry.path();
    const qsizetype slash = fileName.lastIndexOf(u'/');
    if (slash < 0) {
        throw EDriveNotFound(fileName);
    }
    std::optional<CPath> path;
    try {
        path = lookUp(fileName, slash, entry);
    } catch (const SQLite::Exception& failure) {
        // A cache that cannot be read or extended (a full disk, a read-only
        // or vanished file) must not cost the search this file.
        stopWriting(failure);
    }
    if (path && entry.valid == 1) {
        return true;
    }
    entry.cacheId = 0;
    if (!loader_.load(entry)) {
        entry.valid = 0;
        return false;
    }
    entry.valid = 1;
    if (!path || path->id < 0 || writesFailed()) {
        return true;
    }
    PendingWrite write;
    write.folderId = path->id;
    write.file = path->file;
    write.size = entry.size;
    write.modified = entry.modified;
    write.movie = entry.movie;
    write.matrix = entry.matrix;
    Locks::Locker locker(state_->queueLock);
    state_->queue.push_back(std::move(write));
    if (state_->queue.size() > 50) {
        writeOutLocked();
    }
    return true;
}

CPath Getter::lookUp(const QString& fileName, qsizetype slash, TMatrix& entry) {
    entry.valid = 0;
    const QString folder = slash == 0 ? QStringLiteral("/") : fileName.left(slash);
    auto known = folders_.find(folder);
    if (known == folders_.end()) {
        CPath location;
        try {
            location = makePath(folder, !writesFailed());
        } catch (const EDriveNotFound&) {
            // A file system the volume table leaves out (sysfs, a mount too
            // new to be read): its files are analysed, just not cached.
        }
        known = folders_.insert(folder, location);
    }
    CPath path = known.value();
    path.file = fileName.mid(slash + 1);
    if (path.id < 0 || state_->rescan.load(std::memory_order_relaxed)) {
        return path;
    }
    SQLite::Resetter reset(lookup_);
    lookup_.bind(1, path.id);
    lookup_.bind(2, path.file);
    lookup_.bind(3, entry.size);
    lookup_.bind(4, entry.modified);
    if (lookup_.step()) {
        const auto [bytes, count] = lookup_.column(2).asBlob();
        // A blob of another length (a damaged or foreign row) counts as a
        // miss; the new signature then replaces the row.
        if (bytes != nullptr && count == static_cast<std::int32_t>(sizeof(MatrixData))) {
            entry.cacheId = lookup_.column(0).asInt64();
            entry.movie = static_cast<std::uint16_t>(lookup_.column(1).asInt() & 0xffff);
            std::memcpy(&entry.matrix, bytes, sizeof(MatrixData));
            entry.valid = 1;
        }
    }
    return path;
}

// ---- Updator ----

Updator::Updator(std::shared_ptr<Datastore::Shared> shared)
    : IDProvider(2), Base(std::move(shared)) {}

bool Updator::stampFolders(const QStringList& folders) {
    for (const QString& folder : folders) {
        try {
            push(makePath(folder, true).id);
        } catch (const EDriveNotFound&) {
            // Searched, but on no volume of the table: nothing to stamp.
        }
    }
    SQLite::Stmt update(*this, "UPDATE f SET time = ? WHERE id = ?");
    update.bind(1, fileTimeNow());
    update.executeAll(*this, 0);
    return true;
}

// ---- CacheUpdator ----

CacheUpdator::CacheUpdator(std::shared_ptr<Datastore::Shared> shared, QStringList directories)
    : Thread(QStringLiteral("cache::update"), 0), state_(std::move(shared)),
      directories_(std::move(directories)) {}

std::int32_t CacheUpdator::execute(void*) {
    postLogLine(languageText(TextId::WaitForCacheUpdate));
    // Folders are not stamped as updated when their signatures could not be
    // saved; a failing stamp is a warning like a failing write-out.
    if (!state_->writesFailed.load()) {
        Updator updator(state_);
        try {
            updator.stampFolders(directories_);
        } catch (const SQLite::Exception& failure) {
            updator.stopWriting(failure);
        }
    }
    postLogLine(languageText(TextId::CacheUpdateFinished));
    return 1;
}

} // namespace Datastore
