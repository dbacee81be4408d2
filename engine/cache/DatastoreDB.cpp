// SPDX-License-Identifier: GPL-3.0-or-later
#include "cache/DatastoreDB.h"

#include "language/LanguageManager.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <optional>

namespace Datastore {

namespace {

// Folder and file names use the default binary collation: on Linux
// /p/A.jpg and /p/a.jpg are two files. A folder text is unique per volume, so
// the mount roots of two volumes ("" each) can both be stored.
constexpr const char* schema[] = {
    "CREATE TABLE d (id INTEGER PRIMARY KEY AUTOINCREMENT, drive TEXT UNIQUE COLLATE NOCASE)",
    "CREATE TABLE f (id INTEGER PRIMARY KEY AUTOINCREMENT, did INTEGER REFERENCES d(id) ON "
    "DELETE CASCADE ON UPDATE NO ACTION DEFERRABLE INITIALLY DEFERRED, folder TEXT, time "
    "INTEGER, UNIQUE(did, folder))",
    "CREATE INDEX idxf_did ON f(did)",
    "CREATE TABLE m (id INTEGER PRIMARY KEY AUTOINCREMENT, fid INTEGER REFERENCES f(id) ON "
    "DELETE CASCADE ON UPDATE NO ACTION DEFERRABLE INITIALLY DEFERRED, file TEXT, size INTEGER, "
    "time INTEGER, flags INTEGER, data BLOB, UNIQUE(fid, file))",
    "CREATE INDEX idxm_fid ON m(fid)",
    "CREATE INDEX idxm_file ON m(file)",
    "CREATE INDEX idxm_full ON m(fid,file,size,time)",
    "CREATE TABLE n (mid INTEGER REFERENCES m(id) ON DELETE CASCADE ON UPDATE NO ACTION "
    "DEFERRABLE INITIALLY DEFERRED, nid INTEGER REFERENCES m(id) ON DELETE CASCADE ON UPDATE NO "
    "ACTION DEFERRABLE INITIALLY DEFERRED, UNIQUE(mid, nid))",
    "CREATE INDEX idxn_mid ON n(mid)",
    "CREATE INDEX idxn_nid ON n(nid)",
};

// Files that belong to a database file and must stay with it: the write-ahead
// log and the rollback journal hold committed or recoverable content.
const QString keptCompanions[] = {QStringLiteral("-wal"), QStringLiteral("-journal")};
// The shared-memory index is rebuilt from the log; it is never kept.
const QString sharedMemory = QStringLiteral("-shm");

bool isPresent(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// No byte in the file nor in anything that belongs to it.
bool holdsNothing(const QString& fileName) {
    if (QFileInfo(fileName).size() != 0) {
        return false;
    }
    for (const QString& suffix : keptCompanions) {
        const QFileInfo companion(fileName + suffix);
        if (companion.exists() && companion.size() != 0) {
            return false;
        }
    }
    return true;
}

// The user version, or nothing when the file is proved not to be a database.
// Other failures pass.
std::optional<std::int32_t> readVersion(const QString& fileName) {
    try {
        // A plain connection, not a cache connection: a file that turns out
        // to be foreign is kept aside exactly as it was found.
        SQLite::DB check(fileName);
        SQLite::Stmt version(check, "PRAGMA user_version");
        if (!version.step()) {
            return 0;
        }
        return version.column(0).asInt();
    } catch (const SQLite::Exception& failure) {
        if (meansUnusableFile(failure.code())) {
            return std::nullopt;
        }
        throw;
    }
}

void removeWithCompanions(const QString& fileName) {
    QFile::remove(fileName);
    for (const QString& suffix : keptCompanions) {
        QFile::remove(fileName + suffix);
    }
    QFile::remove(fileName + sharedMemory);
}

[[noreturn]] void cannotMove(const QString& from, const QString& to, int error) {
    throw Threads::Exception(
        QStringLiteral("Cannot move \"%1\" to \"%2\": %3").arg(from, to, qt_error_string(error)),
        QString(), SourcePosition::here());
}

// rename(2) replaces an existing file in one step, so at every moment either
// the old or the new backup exists.
void renameOver(const QString& from, const QString& to) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
        cannotMove(from, to, errno);
    }
}

// Renames the file with its log and journal to the backup name. An older
// backup goes first, companions included: a log left beside the new backup
// would be replayed into it.
void moveAside(const QString& fileName) {
    const QString backup = backupFileName(fileName);
    if (QFileInfo(backup).isDir()) {
        cannotMove(fileName, backup, EISDIR);
    }
    for (const QString& suffix : keptCompanions) {
        QFile::remove(backup + suffix);
    }
    QFile::remove(backup + sharedMemory);
    renameOver(fileName, backup);
    for (const QString& suffix : keptCompanions) {
        if (isPresent(fileName + suffix)) {
            renameOver(fileName + suffix, backup + suffix);
        }
    }
    QFile::remove(fileName + sharedMemory);
}

} // namespace

QString backupFileName(const QString& fileName) {
    return fileName + QStringLiteral(".bak");
}

DB::DB(const QString& fileName) : SQLite::DB(fileName) {
    exec("PRAGMA journal_mode = WAL");
    exec("PRAGMA synchronous = NORMAL");
    // Checkpoint every ~40 MB of log instead of every 4 MB: a first scan writes
    // thousands of small batches, and each checkpoint costs a sync and a copy.
    exec("PRAGMA wal_autocheckpoint = 10000");
    exec("PRAGMA foreign_keys = ON");
}

void createSchema(SQLite::DB& connection) {
    SQLite::Trans transaction(connection, SQLite::Exclusive);
    for (const char* statement : schema) {
        connection.exec("%s", statement);
    }
    connection.exec("PRAGMA user_version = %d", CacheVersion);
    transaction.commit();
}

bool meansUnusableFile(std::int32_t code) noexcept {
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

CacheState initializeCache(const QString& fileName) {
    SQLite::SqliteAlloc::install();

    CacheState state = CacheState::Created;
    const QFileInfo info(fileName);
    if (info.exists() && !info.isDir()) {
        if (holdsNothing(fileName)) {
            removeWithCompanions(fileName);
            state = CacheState::EmptyReplaced;
        } else {
            if (readVersion(fileName) == CacheVersion) {
                return CacheState::Current;
            }
            moveAside(fileName);
            state = CacheState::MovedAside;
        }
    }
    // A directory of that name stays; opening it fails, and so does the start.
    DB connection(fileName);
    createSchema(connection);
    return state;
}

QString initFailureText(const QString& message) {
    return QStringLiteral("Cannot create Cache... Failed to initialize.\nApplication will "
                          "terminate now!\n[") +
           message + QStringLiteral("]");
}

bool initializeCacheOrEnd(InitFailure& failure, const QString& fileName) {
    QString message;
    try {
        initializeCache(fileName);
        return true;
    } catch (const Threads::Exception& error) {
        message = error.message();
    } catch (const std::exception& error) {
        message = QString::fromUtf8(error.what());
    }
    failure.showError(QStringLiteral("Error"), initFailureText(message));
    failure.exitProcess(1);
    return false;
}

} // namespace Datastore
