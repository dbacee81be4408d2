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

// Where an unusable cache file is kept: the name with ".bak" appended.
QString backupFileName(const QString& fileName);

// One cache connection. Opens the file and applies, in order,
// "PRAGMA journal_mode = WAL", "PRAGMA synchronous = NORMAL" and
// "PRAGMA foreign_keys = ON": a crash or a power cut can then lose at most the
// last commits, never the file. Raises SQLite::Exception.
class DB : public SQLite::DB {
public:
    explicit DB(const QString& fileName = CacheFileName);
};

// Makes the tables and indexes in an empty database and stamps the version,
// all in one transaction: a file carries the stamp only with its whole schema.
void createSchema(SQLite::DB& connection);

// What initializeCache found.
enum class CacheState {
    Current,      // a cache of this version: kept in use
    Created,      // there was no file: a new one was made
    MovedAside,   // an unusable file was renamed to backupFileName (replacing
                  // an older backup) and a new one was made
    EmptyReplaced // an empty file (nothing worth keeping; an older backup
                  // stays) was replaced by a new one
};

// True for the result codes that prove a file is not a usable database
// (SQLITE_NOTADB, SQLITE_CORRUPT). Every other failure of the check (a lock,
// an I/O or permission error, no memory) says nothing about the content, and
// the file is then left alone.
bool meansUnusableFile(std::int32_t code) noexcept;

// The start-up check: installs the allocation hook, then keeps the file when
// its user version is CacheVersion; otherwise moves it aside (with its -wal
// and -journal companions) or, when empty, removes it, and creates a new file
// with the schema. A directory of that name is never touched. Raises
// SQLite::Exception (or Threads::Exception when a file cannot be moved aside)
// when the cache cannot be made usable; the file is then unchanged.
CacheState initializeCache(const QString& fileName = CacheFileName);

// The error box's text for a failed initialisation:
// "Cannot create Cache... Failed to initialize.\nApplication will terminate
// now!\n[<message>]".
QString initFailureText(const QString& message);

// Shows the failure and ends the process: the program's window implements it
// with an error box (Language::MessageBoxFailure), the command line prints it
// (Language::ConsoleFailure), tests record it.
using InitFailure = Language::Failure;

// initializeCache for the program's start: on failure, shows the caption
// "Error" and initFailureText through `failure`, then calls
// failure.exitProcess(1). Returns whether the cache is usable (false only
// when exitProcess returned, as a recording failure does in tests).
bool initializeCacheOrEnd(InitFailure& failure, const QString& fileName = CacheFileName);

} // namespace Datastore
