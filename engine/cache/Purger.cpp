// SPDX-License-Identifier: GPL-3.0-or-later
#include "cache/Purger.h"

#include "Files/FileOps.h"
#include "Threads/Abort.h"
#include "language/Text.h"
#include "language/TextIds.h"
#include "messages/Messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <utility>

#include <sys/stat.h>

namespace Datastore {

namespace {

// Progress reaches the window a few times a second at most, however fast
// rows go by.
constexpr std::int64_t progressBatch = 1024;

enum class OnDisk { Present, Gone, Unknown };

// Only "no such entry" proves a thing gone; any other failure (no
// permission, an I/O error) says nothing, and the rows stay.
OnDisk statOf(const QString& path, struct stat& status) {
    if (::stat(QFile::encodeName(path).constData(), &status) == 0) {
        return OnDisk::Present;
    }
    // ENOTDIR covers a parent component that has become a file, so the entry below it cannot
    // exist.
    return errno == ENOENT || errno == ENOTDIR ? OnDisk::Gone : OnDisk::Unknown;
}

// Collects steps and posts them in batches of progressBatch. flush() must run at the end, or up to
// 1023 steps never reach the window.
class Progress {
public:
    void step() {
        if (++pending_ >= progressBatch) {
            flush();
        }
    }
    void flush() {
        if (pending_ > 0) {
            postProgressStep(pending_, true);
            pending_ = 0;
        }
    }

private:
    std::int64_t pending_ = 0;
};

// The flag carries no data with it, so a relaxed load is enough.
bool aborted() {
    return abortRequested.load(std::memory_order_relaxed);
}

std::int32_t countOf(Base& connection, const std::string& sql) {
    SQLite::Stmt count(connection, sql);
    // A query that returns no row counts as 0.
    return count.step() ? count.column(0).asInt() : 0;
}

// Moves every folder of volume `from` to volume `to` in one transaction.
// Folder texts that `to` holds already keep the row of `to`, and the files of
// the moved one join it; a file name present in both keeps the row of `to`.
void moveVolume(Store& store, std::int64_t from, std::int64_t to) {
    // The statements run in order inside one transaction. Folders whose move OR IGNORE skips stay
    // on from. The second statement moves their files into the folder of to with the same folder
    // text, and the volume row goes last.
    SQLite::Trans transaction(store, SQLite::Immediate);
    store.exec("UPDATE OR IGNORE f SET did = %lld WHERE did = %lld", static_cast<long long>(to),
               static_cast<long long>(from));
    store.exec("UPDATE OR IGNORE m SET fid = (SELECT t.id FROM f AS t JOIN f AS o ON t.folder = "
               "o.folder WHERE o.id = m.fid AND t.did = %lld) WHERE fid IN (SELECT id FROM f "
               "WHERE did = %lld)",
               static_cast<long long>(to), static_cast<long long>(from));
    store.exec("DELETE FROM d WHERE id = %lld", static_cast<long long>(from));
    transaction.commit();
}

} // namespace

// Builds a comma-separated list of row ids for the preferred mount of each key, pasted into
// "IN(...)" clauses.
QString volumeIdList(Base& connection) {
    QStringList ids;
    for (const Drives::Drive& volume : connection.shared()->drives.volumes()) {
        ids.append(QString::number(connection.volumeId(volume)));
    }
    return ids.join(u',');
}

PurgerThread::PurgerThread(std::shared_ptr<Datastore::Shared> shared, QString idList)
    : Base(std::move(shared)), Thread(QStringLiteral("cache::purgerthread"), 0),
      idList_(std::move(idList)) {}

// Checks folders first, then files, and deletes the stale rows after each pass. Returns 0 when
// stopped during the folder pass and 1 otherwise.
std::int32_t PurgerThread::execute(void*) {
    Drives& drives = state_->drives;
    const std::string ids = idList_.toStdString();
    postLogLine(languageText(TextId::PurgeCheckingDirectories));
    const std::int32_t total =
        countOf(*this,
                "SELECT COUNT(*) FROM f JOIN d ON d.id = f.did WHERE f.did IN(" + ids + ")") +
        countOf(*this, "SELECT COUNT(*) FROM m JOIN f ON m.fid = f.id WHERE f.did IN(" + ids + ")");
    sendProgressReset(total);
    Progress progress;
    struct stat status {};

    IDProvider staleFolders(1);
    {
        // Column 0 is the volume key; the rest come from f.*, read here as the row id at 1 and the
        // folder text at 3.
        SQLite::Stmt folders(*this, "SELECT d.drive, f.* FROM f JOIN d ON d.id = f.did WHERE "
                                    "f.did IN(" +
                                        ids + ") ORDER BY f.did, f.folder");
        while (!aborted() && folders.step()) {
            progress.step();
            const QString where =
                drives.pathOf(folders.column(0).asString(), folders.column(3).asString());
            // An empty path means no mount shows the folder, so its state is unknown and the row
            // stays.
            if (!where.isEmpty() && statOf(where, status) == OnDisk::Gone) {
                staleFolders.push(folders.column(1).asInt64());
                ++purged_;
            }
        }
    }
    SQLite::Stmt dropFolder(*this, "DELETE FROM f WHERE id = ?");
    // The deletions run even after an abort, so rows already found stale are still removed.
    dropFolder.executeAll(staleFolders);
    if (aborted()) {
        progress.flush();
        postLogLine(languageText(TextId::PurgeStopped));
        return 0;
    }

    postLogLine(languageText(TextId::PurgeCheckingFiles));
    IDProvider staleFiles(1);
    {
        SQLite::Stmt files(*this, "SELECT d.drive, f.folder, m.file, m.id, m.size, m.time FROM m "
                                  "JOIN f ON f.id = m.fid JOIN d ON d.id = f.did WHERE f.did IN(" +
                                      ids + ") ORDER BY f.did, f.folder, m.file");
        // Rows come folder by folder: the folder's path is looked up once.
        QString lastKey, lastFolder, folderPath;
        bool first = true;
        while (!aborted() && files.step()) {
            progress.step();
            const QString key = files.column(0).asString();
            const QString folder = files.column(1).asString();
            // The query sorts by volume and folder, so each folder's rows are contiguous and
            // pathOf runs once per folder.
            if (first || key != lastKey || folder != lastFolder) {
                folderPath = drives.pathOf(key, folder);
                lastKey = key;
                lastFolder = folder;
                first = false;
            }
            if (folderPath.isEmpty()) {
                continue; // the folder's state is unknown, not missing
            }
            // For the root folder "/", this avoids a double slash: "/" plus "a.jpg" gives
            // "/a.jpg".
            const QString path = (folderPath == QStringLiteral("/") ? QString() : folderPath) +
                                 u'/' + files.column(2).asString();
            const OnDisk state = statOf(path, status);
            // Stale means gone, or present with a different size or modification time. Unknown
            // keeps the row.
            const bool stale =
                state == OnDisk::Gone ||
                (state == OnDisk::Present &&
                 (static_cast<std::int64_t>(status.st_size) != files.column(4).asInt64() ||
                  fileTimeOf(status.st_mtim) != files.column(5).asInt64()));
            if (stale) {
                staleFiles.push(files.column(3).asInt64());
                ++purged_;
            }
        }
    }
    SQLite::Stmt dropFile(*this, "DELETE FROM m WHERE id = ?");
    dropFile.executeAll(staleFiles);
    progress.flush();
    postLogLine(fillIn(languageText(TextId::PurgeCleared), {QString::number(purged_)}));
    if (aborted()) {
        postLogLine(languageText(TextId::PurgeStopped));
    }
    return 1;
}

// Deletes unmounted volume rows that have no folders. For each other unmounted volume it asks the
// host whether to move, delete or skip it, then checks folders and files in a worker, vacuums, and
// clears the path cache. Cancel returns early, without the worker or VACUUM.
PurgeResult purge(Store& store, CacheHost& host) {
    PurgeResult result;
    postLogLine(languageText(TextId::PurgeEnumerating));
    const QString idList = volumeIdList(store);
    const QByteArray ids = idList.toUtf8();
    store.exec("DELETE FROM d WHERE id NOT IN (%s) AND id NOT IN(SELECT DISTINCT did FROM f)",
               ids.constData());

    std::vector<std::pair<std::int64_t, QString>> missing;
    {
        SQLite::Stmt rows(store, "SELECT id, drive FROM d WHERE id NOT IN(" + ids.toStdString() +
                                     ") ORDER BY drive");
        while (rows.step()) {
            missing.emplace_back(rows.column(0).asInt64(), rows.column(1).asString());
        }
    }
    std::vector<Drives::Drive> volumes = store.shared()->drives.volumes();
    for (Drives::Drive& volume : volumes) {
        volume.id = store.volumeId(volume);
    }
    for (const auto& [id, key] : missing) {
        Drives::Drive chosen;
        switch (host.chooseVolume(key, volumes, chosen)) {
        case VolumeAnswer::Ok:
            // A volume that had no id yet gets its row here, before any folder is moved to it.
            if (chosen.id < 0) {
                chosen.id = store.volumeId(chosen);
            }
            moveVolume(store, id, chosen.id);
            postLogLine(fillIn(languageText(TextId::PurgeVolumeMoved), {key, chosen.key}));
            break;
        case VolumeAnswer::Delete:
            store.exec("DELETE FROM d WHERE id = %lld", static_cast<long long>(id));
            postLogLine(fillIn(languageText(TextId::PurgeDeletedVolume), {key}));
            break;
        case VolumeAnswer::Cancel:
            postLogLine(languageText(TextId::PurgeStopped));
            store.clearPathCache();
            result.cancelled = true;
            return result;
        case VolumeAnswer::Skip:
            break;
        }
    }

    {
        // The worker is destroyed at the end of this block, before VACUUM runs.
        auto worker = Threads::Owned<PurgerThread>::make(store.shared(), idList);
        result.completed = worker->run() == 1;
        result.purged = worker->purged();
    }
    store.exec("VACUUM");
    store.clearPathCache();
    return result;
}

void removePermanently(const QString& path) {
    FileOps::removeFile(path, false);
}

// The store is reset to close its connection before the files are removed. If a removal throws, a
// store on the old shared state is rebuilt and the error rethrown. On success, drive ids are
// dropped, because they belonged to the old file.
bool deleteCache(std::unique_ptr<Store>& store, CacheHost& host, const RemoveFunction& remove) {
    if (!host.confirmDeleteCache(languageText(TextId::ConfirmCaption),
                                 languageText(TextId::DeleteWholeCache))) {
        return false;
    }
    const std::shared_ptr<Datastore::Shared> old = store->shared();
    const QString fileName = QDir::current().absoluteFilePath(old->fileName);
    const bool useDatasetCache = store->useDatasetCache();
    const bool useNotAMatch = store->useNotAMatch();
    store.reset();
    try {
        // The log belongs to the file: left behind, it would be replayed into
        // the new one.
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"),
                                      QStringLiteral("-journal")}) {
            const QString path = fileName + suffix;
            // isSymLink catches a dangling link, which exists() reports as absent.
            if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
                remove(path);
            }
        }
    } catch (...) {
        store = std::make_unique<Store>(old);
        throw;
    }
    old->drives.refresh();
    initializeCache(old->fileName);
    // The new shared state takes the same drives table and copies the two options from the old
    // store.
    auto fresh = std::make_shared<Datastore::Shared>(old->drives, old->fileName);
    fresh->useDatasetCache = useDatasetCache;
    fresh->useNotAMatch = useNotAMatch;
    store = std::make_unique<Store>(fresh);
    postLogLine(languageText(TextId::CacheDeleted));
    return true;
}

} // namespace Datastore
