// SPDX-License-Identifier: GPL-3.0-or-later
#include "cache/DatastoreDB.h"

#include "cache/CacheWarning.h"
#include "language/LanguageManager.h"
#include "messages/Messages.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace Datastore {

namespace {

// Folder and file names use the default binary collation: on Linux
// /p/A.jpg and /p/a.jpg are two files. A folder text is unique per volume, so
// the mount roots of two volumes ("" each) can both be stored.
constexpr const char* schema[] = {
    "CREATE TABLE IF NOT EXISTS d (id INTEGER PRIMARY KEY AUTOINCREMENT, drive TEXT UNIQUE COLLATE "
    "NOCASE)",
    "CREATE TABLE IF NOT EXISTS f (id INTEGER PRIMARY KEY AUTOINCREMENT, did INTEGER REFERENCES "
    "d(id) ON "
    "DELETE CASCADE ON UPDATE NO ACTION DEFERRABLE INITIALLY DEFERRED, folder TEXT, time "
    "INTEGER, UNIQUE(did, folder))",
    "CREATE INDEX IF NOT EXISTS idxf_did ON f(did)",
    "CREATE TABLE IF NOT EXISTS m (id INTEGER PRIMARY KEY AUTOINCREMENT, fid INTEGER REFERENCES "
    "f(id) ON "
    "DELETE CASCADE ON UPDATE NO ACTION DEFERRABLE INITIALLY DEFERRED, file TEXT, size INTEGER, "
    "time INTEGER, flags INTEGER, data BLOB, UNIQUE(fid, file))",
    "CREATE INDEX IF NOT EXISTS idxm_fid ON m(fid)",
    "CREATE INDEX IF NOT EXISTS idxm_file ON m(file)",
    "CREATE INDEX IF NOT EXISTS idxm_full ON m(fid,file,size,time)",
    "CREATE TABLE IF NOT EXISTS n (mid INTEGER REFERENCES m(id) ON DELETE CASCADE ON UPDATE NO "
    "ACTION "
    "DEFERRABLE INITIALLY DEFERRED, nid INTEGER REFERENCES m(id) ON DELETE CASCADE ON UPDATE NO "
    "ACTION DEFERRABLE INITIALLY DEFERRED, UNIQUE(mid, nid))",
    "CREATE INDEX IF NOT EXISTS idxn_mid ON n(mid)",
    "CREATE INDEX IF NOT EXISTS idxn_nid ON n(nid)",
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

// A plain connection, not a cache connection: a file that turns out to be
// foreign is kept aside exactly as it was found.
class Check : public SQLite::DB {
public:
    explicit Check(const QString& fileName, bool immutable = false) : SQLite::DB(fileName) {
        if (immutable) {
            reopenImmutable();
        }
    }
    std::int32_t version() {
        SQLite::Stmt version(*this, "PRAGMA user_version");
        return version.step() ? version.column(0).asInt() : 0;
    }
};

// The user version, or nothing when the file is proved not to be a database.
// Other failures pass.
std::optional<std::int32_t> readVersion(const QString& fileName) {
    try {
        Check check(fileName);
        return check.version();
    } catch (const SQLite::Exception& failure) {
        if (meansUnusableFile(failure.code())) {
            return std::nullopt;
        }
        if (!meansCannotWrite(failure.code())) {
            throw;
        }
    }
    // A full or read-only disk: the header can still be read as it is.
    try {
        Check check(fileName, true);
        return check.version();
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

// True when neither the name nor a companion of it is taken.
bool isFree(const QString& name) {
    if (isPresent(name)) {
        return false;
    }
    for (const QString& suffix : keptCompanions) {
        if (isPresent(name + suffix)) {
            return false;
        }
    }
    return !isPresent(name + sharedMemory);
}

// Renames the file with its log and journal to the first free backup name,
// so an earlier backup is never overwritten. Returns the name used.
QString moveAside(const QString& fileName) {
    QString backup = backupFileName(fileName);
    for (int number = 1; !isFree(backup); ++number) {
        backup = backupFileName(fileName) + QLatin1Char('.') + QString::number(number);
    }
    renameOver(fileName, backup);
    for (const QString& suffix : keptCompanions) {
        if (isPresent(fileName + suffix)) {
            renameOver(fileName + suffix, backup + suffix);
        }
    }
    QFile::remove(fileName + sharedMemory);
    return backup;
}

// Holds an exclusive advisory lock on the cache's folder: two programs that
// start at once on an empty data directory would otherwise both find no file
// (or one's half-made empty file) and make, remove or replace it under the
// other. Without the lock (a file system that has none) the check goes on
// unguarded, as before.
class FolderLock {
public:
    explicit FolderLock(const QString& fileName) {
        const QByteArray folder = QFile::encodeName(QFileInfo(fileName).absolutePath());
        fd_ = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ >= 0) {
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~FolderLock() {
        if (fd_ >= 0) {
            ::close(fd_); // lets the lock go
        }
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

// Runs step again while it fails with "database is locked": a program that
// has just made the file may still be setting up its log's shared memory,
// which SQLite answers at once, past the busy handler. The steps are reads or
// one whole transaction, safe to repeat.
template <typename Step>
auto retryWhileBusy(Step step) {
    constexpr int attempts = 50;
    for (int attempt = 1;; ++attempt) {
        try {
            return step();
        } catch (const SQLite::Exception& failure) {
            if ((failure.code() & 0xff) != SQLITE_BUSY || attempt == attempts) {
                throw;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

} // namespace

QString backupFileName(const QString& fileName) {
    return fileName + QStringLiteral(".bak");
}

DB::DB(const QString& fileName) : SQLite::DB(fileName) {
    try {
        exec("PRAGMA journal_mode = WAL");
        exec("PRAGMA synchronous = NORMAL");
        // Checkpoint every ~40 MB of log instead of every 4 MB: a first scan
        // writes thousands of small batches, and each checkpoint costs a sync
        // and a copy.
        exec("PRAGMA wal_autocheckpoint = 10000");
        // The first read opens the log and its shared memory, which needs
        // room on the disk.
        exec("SELECT count(*) FROM sqlite_master");
    } catch (const SQLite::Exception& failure) {
        if (!meansCannotWrite(failure.code()) || QFileInfo(fileName).size() == 0) {
            throw;
        }
        // A full disk or a read-only file: the signatures it holds still
        // spare the search their decoding.
        cannotWrite_ = failure.message();
        reopenImmutable();
    }
    exec("PRAGMA foreign_keys = ON");
}

void createSchema(SQLite::DB& connection) {
    // Immediate: the write lock is taken before the first look at the schema,
    // so a second program waits for the first one's whole schema instead of
    // failing half-way through its own.
    SQLite::Trans transaction(connection, SQLite::Immediate);
    for (const char* statement : schema) {
        connection.exec("%s", statement);
    }
    connection.exec("PRAGMA user_version = %d", CacheVersion);
    transaction.commit();
}

bool meansCannotWrite(std::int32_t code) noexcept {
    switch (code & 0xff) {
    case SQLITE_IOERR:
    case SQLITE_FULL:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return true;
    default:
        return false;
    }
}

bool meansUnusableFile(std::int32_t code) noexcept {
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

CacheState initializeCache(const QString& fileName, QString* keptAs) {
    SQLite::SqliteAlloc::install();

    const FolderLock exclusive(fileName);
    CacheState state = CacheState::Created;
    const QFileInfo info(fileName);
    if (info.exists() && !info.isDir()) {
        if (holdsNothing(fileName)) {
            removeWithCompanions(fileName);
            state = CacheState::EmptyReplaced;
        } else {
            if (retryWhileBusy([&] { return readVersion(fileName); }) == CacheVersion) {
                return CacheState::Current;
            }
            const QString backup = moveAside(fileName);
            if (keptAs != nullptr) {
                *keptAs = backup;
            }
            state = CacheState::MovedAside;
        }
    }
    // A directory of that name stays; opening it fails, and so does the start.
    retryWhileBusy([&] {
        DB connection(fileName);
        createSchema(connection);
    });
    return state;
}

QString keptAsideText(const QString& fileName, const QString& keptAs) {
    return warningLine(
        QStringLiteral("the cache %1 could not be read; it was kept as %2 and a "
                       "new one was made")
            .arg(QFileInfo(fileName).absoluteFilePath(), QFileInfo(keptAs).absoluteFilePath()));
}

QString initFailureText(const QString& message) {
    return QStringLiteral("Cannot create Cache... Failed to initialize.\nApplication will "
                          "terminate now!\n[") +
           message + QStringLiteral("]");
}

bool initializeCacheOrEnd(InitFailure& failure, const QString& fileName) {
    QString message;
    try {
        QString keptAs;
        if (initializeCache(fileName, &keptAs) == CacheState::MovedAside) {
            postLogLine(keptAsideText(fileName, keptAs));
        }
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
