// SPDX-License-Identifier: GPL-3.0-or-later
// The cache file "Cache.db": its schema, its version stamp, the connection
// settings every cache connection applies, and the start-up check that keeps,
// creates or replaces the file.
//
// The file lies in the data directory, which the program makes its current
// directory at start (DataDirectory.h), so the default name is relative.
//
// Tables (names are stored exactly; the volume key is lower-case already):
//   d  one row per volume: id, drive (the volume key "%x|%s").
//   f  one row per folder: id, did (volume), folder (path below the mount
//      point, "/a/b", "" for the mount root), time (last completed update as
//      a file time, NULL until then). A folder text is unique per volume.
//   m  one row per analysed file: id, fid (folder), file (name), size, time
//      (modification, file time), flags (the signature's movie word), data
//      (the 84-byte MatrixData).
//   n  one row per not-a-match decision: file nid is not similar to file mid.
// Deleting a volume row removes its folders, their files and the pairs naming
// those files; foreign keys are checked at commit.
//
// Threads: a connection belongs to one thread at a time; any number of
// connections may use the file at once. initializeCache runs on one thread
// while no connection to the file is open.
#pragma once

#include "cache/SQLite.h"

#include <QString>

#include <cstdint>

namespace Language {
class Failure; // language/LanguageManager.h
}

namespace Datastore {

// The database header's user version of a cache of this program.
inline constexpr std::int32_t CacheVersion = 268837634; // 0x10062302

// The file's name, relative to the current directory.
inline const QString CacheFileName = QStringLiteral("Cache.db");

// Where an unusable cache file is kept: the name with ".bak" appended, or,
// when that is taken, ".bak.1", ".bak.2" and so on; an earlier backup is never
// overwritten.
QString backupFileName(const QString& fileName);

// One cache connection. Opens the file and applies, in order,
// "PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL" and
// "PRAGMA foreign_keys = ON": a crash or a power cut can then lose at most the
// last commits, never the file. Raises SQLite::Exception.
//
// A file that can be read but not written (a full disk, a read-only file or
// folder) is opened for reading only instead (cannotWrite() then tells why);
// its writes fail.
class DB : public SQLite::DB {
public:
    explicit DB(const QString& fileName = CacheFileName);

    // Empty, or why the file was opened for reading only.
    const QString& cannotWrite() const noexcept { return cannotWrite_; }

private:
    QString cannotWrite_;
};

// Makes the tables and indexes that are missing and stamps the version, all
// in one immediate transaction: a file carries the stamp only with its whole
// schema, and a second program doing the same meanwhile waits and then finds
// nothing left to make.
void createSchema(SQLite::DB& connection);

// What initializeCache found.
enum class CacheState {
    Current,      // a cache of this version: kept in use
    Created,      // there was no file: a new one was made
    MovedAside,   // an unusable file was renamed to the first free backup
                  // name and a new one was made
    EmptyReplaced // an empty file (nothing worth keeping; an older backup
                  // stays) was replaced by a new one
};

// True for the result codes that prove a file is not a usable database
// (SQLITE_NOTADB, SQLITE_CORRUPT). Every other failure of the check (a lock,
// an I/O or permission error, no memory) says nothing about the content, and
// the file is then left alone.
bool meansUnusableFile(std::int32_t code) noexcept;
// True for the result codes of a file that cannot be written or whose disk is
// full (I/O error, full, read-only, cannot open, no permission).
bool meansCannotWrite(std::int32_t code) noexcept;

// The start-up check: installs the allocation hook, then keeps the file when
// its user version is CacheVersion; otherwise moves it aside (with its -wal
// and -journal companions) or, when empty, removes it, and creates a new file
// with the schema. A directory of that name is never touched. Programs that
// check the same file at once take turns (an advisory lock on its folder).
// keptAs, when given, receives the backup's name for MovedAside. Raises
// SQLite::Exception (or Threads::Exception when a file cannot be moved aside)
// when the cache cannot be made usable; the file is then unchanged.
CacheState initializeCache(const QString& fileName = CacheFileName, QString* keptAs = nullptr);

// The warning that tells where an unusable cache was kept.
QString keptAsideText(const QString& fileName, const QString& keptAs);

// The error box's text for a failed initialisation:
// "Cannot create Cache... Failed to initialize.\nApplication will terminate
// now!\n[<message>]".
QString initFailureText(const QString& message);

// Shows the failure and ends the process: the program's window implements it
// with an error box (Language::MessageBoxFailure), the command line prints it
// (Language::ConsoleFailure), tests record it.
using InitFailure = Language::Failure;

// initializeCache for the program's start: posts keptAsideText as a log line
// when the file was moved aside; on failure, shows the caption
// "Error" and initFailureText through `failure`, then calls
// failure.exitProcess(1). Returns whether the cache is usable (false only
// when exitProcess returned, as a recording failure does in tests).
bool initializeCacheOrEnd(InitFailure& failure, const QString& fileName = CacheFileName);

} // namespace Datastore
