// SPDX-License-Identifier: GPL-3.0-or-later
// The cache file: what a new file holds and how it behaves, the settings of a
// cache connection, and the start-up check that keeps, creates or replaces a
// file without ever throwing a person's data away.
#include "cache/DatastoreDB.h"

#include "cache/CacheWarning.h"

#include "test_support.h"

#include <QFileInfo>

#include <atomic>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using Datastore::CacheState;

std::set<std::string> schemaObjects(SQLite::DB& db) {
    std::set<std::string> names;
    SQLite::Stmt select(db, "SELECT type || ' ' || name FROM sqlite_master WHERE name NOT LIKE "
                            "'sqlite_%'");
    while (select.step()) {
        names.insert(select.column(0).asStdString());
    }
    return names;
}

// A plain database file (not a cache connection) with one table and the given
// user version.
void makeForeignDatabase(const QString& name, std::int32_t version) {
    SQLite::DB db(name);
    db.exec("CREATE TABLE pictures (name TEXT)");
    db.exec("INSERT INTO pictures VALUES ('kept')");
    db.exec("PRAGMA user_version = %d", version);
}

class CacheFile : public ::testing::Test {
protected:
    QString cacheName() const { return folder_.file(QStringLiteral("Cache.db")); }
    QString backupName() const { return folder_.file(QStringLiteral("Cache.db.bak")); }

    // The file is a cache of this version with the whole schema.
    void expectCurrentCache() {
        Datastore::DB db(cacheName());
        EXPECT_EQ(queryInt(db, "PRAGMA user_version"), Datastore::CacheVersion);
        EXPECT_EQ(schemaObjects(db),
                  (std::set<std::string>{"table d", "table f", "table m", "table n",
                                         "index idxf_did", "index idxm_fid", "index idxm_file",
                                         "index idxm_full", "index idxn_mid", "index idxn_nid"}));
    }

    TempFolder folder_;
};

TEST_F(CacheFile, AMissingFileIsCreatedWithTheSchemaAndTheVersionStamp) {
    EXPECT_EQ(Datastore::initializeCache(cacheName()), CacheState::Created);
    expectCurrentCache();
    EXPECT_EQ(Datastore::CacheVersion, 0x10062302);
    EXPECT_FALSE(QFileInfo::exists(backupName()));
}

TEST_F(CacheFile, ACacheConnectionLogsAheadSyncsNormallyAndChecksForeignKeys) {
    Datastore::initializeCache(cacheName());
    Datastore::DB db(cacheName());
    EXPECT_EQ(queryText(db, "PRAGMA journal_mode"), QStringLiteral("wal"));
    EXPECT_EQ(queryInt(db, "PRAGMA synchronous"), 1); // NORMAL
    EXPECT_EQ(queryInt(db, "PRAGMA foreign_keys"), 1);
}

// Relative names resolve in the current directory, which the program sets to
// the data directory.
TEST_F(CacheFile, TheDefaultNameLiesInTheCurrentDirectory) {
    CurrentDirectoryGuard guard;
    ASSERT_TRUE(QDir::setCurrent(folder_.path()));
    EXPECT_EQ(Datastore::initializeCache(), CacheState::Created);
    EXPECT_TRUE(QFileInfo(cacheName()).isFile());
    EXPECT_EQ(Datastore::initializeCache(), CacheState::Current);
}

// Rows of a new cache, case by case. Names are compared exactly, a folder text
// is unique per volume, a volume key ignoring case.
TEST_F(CacheFile, TheSchemaStoresNamesExactlyAndFoldersPerVolume) {
    Datastore::initializeCache(cacheName());
    Datastore::DB db(cacheName());
    db.exec("INSERT INTO d (id, drive) VALUES (1, '1a2b3c4d|photos'), (2, 'cafe|no label')");

    struct Case {
        const char* name;
        std::vector<const char*> statements;
        std::int32_t code; // of the last statement; 0 when all pass
    };
    const std::vector<Case> cases = {
        {"the roots of two volumes",
         {"INSERT INTO f (did, folder) VALUES (1, '')",
          "INSERT INTO f (did, folder) VALUES (2, '')"},
         0},
        {"one folder text on two volumes",
         {"INSERT INTO f (did, folder) VALUES (1, '/pics')",
          "INSERT INTO f (did, folder) VALUES (2, '/pics')"},
         0},
        {"one folder twice on a volume",
         {"INSERT INTO f (did, folder) VALUES (1, '/pics')",
          "INSERT INTO f (did, folder) VALUES (1, '/pics')"},
         SQLITE_CONSTRAINT},
        {"two folders differing in case",
         {"INSERT INTO f (did, folder) VALUES (1, '/Pics')",
          "INSERT INTO f (did, folder) VALUES (1, '/pics')"},
         0},
        {"two files differing in case",
         {"INSERT INTO f (id, did, folder) VALUES (1, 1, '/p')",
          "INSERT INTO m (fid, file, size, time) VALUES (1, 'A.jpg', 1, 1)",
          "INSERT INTO m (fid, file, size, time) VALUES (1, 'a.jpg', 1, 1)"},
         0},
        {"one file twice in a folder",
         {"INSERT INTO f (id, did, folder) VALUES (1, 1, '/p')",
          "INSERT INTO m (fid, file, size, time) VALUES (1, 'a.jpg', 1, 1)",
          "INSERT INTO m (fid, file, size, time) VALUES (1, 'a.jpg', 2, 2)"},
         SQLITE_CONSTRAINT},
        {"a volume key differing only in case",
         {"INSERT INTO d (drive) VALUES ('1A2B3C4D|Photos')"},
         SQLITE_CONSTRAINT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SQLite::Trans transaction(db); // undone after each case
        std::int32_t code = 0;
        for (const char* statement : c.statements) {
            code = sqliteFailure([&] { db.exec("%s", statement); }).first;
            if (code != 0) {
                break;
            }
        }
        EXPECT_EQ(code, c.code);
    }

    // A lookup finds only the exact folder.
    db.exec("INSERT INTO f (did, folder) VALUES (1, '/Pics')");
    SQLite::Stmt lookup(db, "SELECT id FROM f WHERE did = ? AND folder = ?");
    lookup.bind(1, std::int64_t{1});
    lookup.bind(2, QStringLiteral("/pics"));
    EXPECT_FALSE(lookup.step());
}

TEST_F(CacheFile, DeletingAVolumeRemovesItsFoldersFilesAndPairs) {
    Datastore::initializeCache(cacheName());
    Datastore::DB db(cacheName());
    {
        SQLite::Trans transaction(db);
        db.exec("INSERT INTO d (id, drive) VALUES (1, 'a|x'), (2, 'b|y')");
        db.exec("INSERT INTO f (id, did, folder) VALUES (10, 1, ''), (20, 2, '')");
        db.exec("INSERT INTO m (id, fid, file) VALUES (100, 10, 'a'), (101, 10, 'b'), "
                "(200, 20, 'c')");
        db.exec("INSERT INTO n (mid, nid) VALUES (100, 101), (100, 200), (200, 201 - 100)");
        transaction.commit();
    }
    {
        SQLite::Trans transaction(db);
        db.exec("DELETE FROM d WHERE id = 1");
        transaction.commit();
    }
    EXPECT_EQ(queryInt(db, "SELECT count(*) FROM f"), 1);
    EXPECT_EQ(queryInt(db, "SELECT count(*) FROM m"), 1);
    EXPECT_EQ(queryInt(db, "SELECT count(*) FROM n"), 0);
}

// A pair naming a file without a row cannot be committed (checked at commit).
TEST_F(CacheFile, APairNamingAMissingFileIsRefusedAtCommit) {
    Datastore::initializeCache(cacheName());
    Datastore::DB db(cacheName());
    SQLite::Trans transaction(db);
    db.exec("INSERT INTO n (mid, nid) VALUES (1, 2)"); // accepted for now
    const auto [code, message] = sqliteFailure([&] { transaction.commit(); });
    EXPECT_EQ(code, SQLITE_CONSTRAINT);
    EXPECT_FALSE(transaction.finished());
}

TEST_F(CacheFile, TheSignatureLookupIsServedByAnIndex) {
    Datastore::initializeCache(cacheName());
    Datastore::DB db(cacheName());
    SQLite::Stmt plan(db, "EXPLAIN QUERY PLAN SELECT id, flags, data FROM m WHERE fid = ? AND "
                          "file = ? AND size = ? AND time = ? LIMIT 1");
    ASSERT_TRUE(plan.step());
    const QString detail = plan.column(3).asString();
    EXPECT_TRUE(detail.contains(QStringLiteral("USING INDEX"))) << detail.toStdString();
}

// What the start-up check does with the file it finds. An unusable file with
// content is kept aside exactly as it was, under the next free backup name
// beside an older backup; an empty one holds nothing worth keeping and leaves
// an older backup alone. Afterwards Cache.db is always a current cache.
TEST_F(CacheFile, TheStartUpCheckKeepsReplacesAndKeepsAside) {
    struct Case {
        const char* name;
        std::function<void(const QString&)> make;
        CacheState state;
    };
    const std::vector<Case> cases = {
        {"a cache of this version",
         [](const QString& name) {
             Datastore::initializeCache(name);
             Datastore::DB db(name);
             db.exec("INSERT INTO d (drive) VALUES ('a|b')");
         },
         CacheState::Current},
        {"an empty file", [](const QString& name) { writeFile(name, {}); },
         CacheState::EmptyReplaced},
        {"text", [](const QString& name) { writeFile(name, "not a database at all\n"); },
         CacheState::MovedAside},
        {"a few bytes", [](const QString& name) { writeFile(name, "x"); }, CacheState::MovedAside},
        {"a database without a version", [](const QString& name) { makeForeignDatabase(name, 0); },
         CacheState::MovedAside},
        {"another version",
         [](const QString& name) { makeForeignDatabase(name, Datastore::CacheVersion - 1); },
         CacheState::MovedAside},
        {"a damaged cache",
         [](const QString& name) {
             Datastore::initializeCache(name);
             QByteArray bytes = readFile(name);
             bytes.replace(0, 16, QByteArray("SQLite format 2\0", 16)); // the magic
             writeFile(name, bytes);
         },
         CacheState::MovedAside},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const QString cache = folder.file(QStringLiteral("Cache.db"));
        const QString backup = folder.file(QStringLiteral("Cache.db.bak"));
        c.make(cache);
        writeFile(backup, "an older backup");
        const QByteArray found = readFile(cache);

        QString keptAs;
        EXPECT_EQ(Datastore::initializeCache(cache, &keptAs), c.state);

        switch (c.state) {
        case CacheState::Current: {
            Datastore::DB db(cache);
            EXPECT_EQ(queryInt(db, "SELECT count(*) FROM d"), 1); // content kept
            EXPECT_EQ(readFile(backup), QByteArray("an older backup"));
            break;
        }
        case CacheState::EmptyReplaced:
            EXPECT_EQ(readFile(backup), QByteArray("an older backup"));
            break;
        case CacheState::MovedAside:
            EXPECT_EQ(readFile(backup), QByteArray("an older backup"));
            EXPECT_EQ(keptAs, folder.file(QStringLiteral("Cache.db.bak.1")));
            EXPECT_EQ(readFile(keptAs), found);
            break;
        case CacheState::Created:
            break;
        }
        Datastore::DB db(cache);
        EXPECT_EQ(queryInt(db, "PRAGMA user_version"), Datastore::CacheVersion);
        EXPECT_EQ(queryInt(db, "SELECT count(*) FROM sqlite_master WHERE name = 'm'"), 1);
    }
}

// A crash leaves committed rows in the write-ahead log only. Moving the file
// aside keeps them: the backup opens with every row.
TEST_F(CacheFile, AnotherVersionsLoggedRowsGoAsideWithIt) {
    TempFolder crashed;
    const QString source = crashed.file(QStringLiteral("Cache.db"));
    {
        SQLite::DB db(source);
        db.exec("PRAGMA journal_mode = WAL");
        db.exec("PRAGMA wal_autocheckpoint = 0");
        db.exec("CREATE TABLE decisions (pair TEXT)");
        db.exec("PRAGMA user_version = 7");
        db.exec("INSERT INTO decisions VALUES ('a|b')");
        // The state a power cut would leave: copied while still open.
        ASSERT_TRUE(QFile::copy(source, cacheName()));
        ASSERT_TRUE(QFile::copy(source + "-wal", cacheName() + "-wal"));
        ASSERT_GT(QFileInfo(cacheName() + "-wal").size(), 0);
    }
    EXPECT_EQ(Datastore::initializeCache(cacheName()), CacheState::MovedAside);
    expectCurrentCache();
    SQLite::DB backup(backupName());
    EXPECT_EQ(queryInt(backup, "SELECT count(*) FROM decisions"), 1);
    EXPECT_EQ(queryInt(backup, "PRAGMA user_version"), 7);
}

TEST_F(CacheFile, WhenTheFileCannotBeMovedAsideItStaysAndTheStartFails) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may rename in a read-only folder";
    }
    TempFolder locked;
    const QString cache = locked.file(QStringLiteral("Cache.db"));
    writeFile(cache, "foreign content");
    ASSERT_TRUE(
        QFile::setPermissions(locked.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    EXPECT_THROW(Datastore::initializeCache(cache), Threads::Exception);
    QFile::setPermissions(locked.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(readFile(cache), QByteArray("foreign content"));
    EXPECT_FALSE(QFileInfo::exists(locked.file(QStringLiteral("Cache.db.bak"))));
}

// Each damage is kept under a name of its own: a directory, a file or a lone
// log in the way of a name is passed by, never replaced.
TEST_F(CacheFile, EveryDamagedFileIsKeptUnderANewName) {
    ASSERT_TRUE(QDir().mkdir(backupName()));
    writeFile(backupName() + ".2-wal", "a log of an older backup");
    const QStringList expected = {backupName() + ".1", backupName() + ".3", backupName() + ".4"};
    for (qsizetype damage = 0; damage < expected.size(); ++damage) {
        const QByteArray content = "damage " + QByteArray::number(damage);
        writeFile(cacheName(), content);
        QString keptAs;
        EXPECT_EQ(Datastore::initializeCache(cacheName(), &keptAs), CacheState::MovedAside);
        EXPECT_EQ(keptAs, expected[damage]);
        expectCurrentCache();
    }
    for (qsizetype damage = 0; damage < expected.size(); ++damage) {
        EXPECT_EQ(readFile(expected[damage]), "damage " + QByteArray::number(damage));
    }
    EXPECT_TRUE(QFileInfo(backupName()).isDir());
    EXPECT_EQ(readFile(backupName() + ".2-wal"), QByteArray("a log of an older backup"));
    EXPECT_FALSE(QFileInfo::exists(backupName() + ".2"));
}

TEST_F(CacheFile, TheWarningNamesTheDamagedFileAndWhereItWasKept) {
    const QString text = Datastore::keptAsideText(cacheName(), backupName() + ".1");
    EXPECT_TRUE(Datastore::isWarningLine(text));
    EXPECT_TRUE(text.contains(cacheName())) << text.toStdString();
    EXPECT_TRUE(text.contains(backupName() + ".1")) << text.toStdString();
}

// Programs that start at once on an empty folder take turns: each finds a
// whole cache or makes one, and none removes the other's file under it.
TEST_F(CacheFile, CheckersStartingAtOnceAllEndWithOneCurrentCache) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        SCOPED_TRACE(attempt);
        TempFolder fresh;
        const QString cache = fresh.file(QStringLiteral("Cache.db"));
        std::atomic<int> failures{0};
        std::atomic<int> created{0};
        std::vector<std::thread> checkers;
        for (int checker = 0; checker < 4; ++checker) {
            checkers.emplace_back([&] {
                try {
                    if (Datastore::initializeCache(cache) == CacheState::Created) {
                        ++created;
                    }
                    Datastore::DB db(cache);
                    db.exec("INSERT OR IGNORE INTO d (drive) VALUES ('a|b')");
                } catch (const std::exception&) {
                    ++failures;
                }
            });
        }
        for (std::thread& checker : checkers) {
            checker.join();
        }
        EXPECT_EQ(failures.load(), 0);
        EXPECT_EQ(created.load(), 1);
        Datastore::DB db(cache);
        EXPECT_EQ(queryInt(db, "SELECT count(*) FROM d"), 1);
        EXPECT_EQ(queryInt(db, "PRAGMA user_version"), Datastore::CacheVersion);
        EXPECT_FALSE(QFileInfo::exists(cache + ".bak"));
    }
}

TEST_F(CacheFile, ADirectoryNamedLikeTheCacheStaysAndEndsTheStartWithTheErrorBox) {
    ASSERT_TRUE(QDir().mkdir(cacheName()));
    writeFile(cacheName() + "/inside", "x");

    RecordingFailure failure;
    EXPECT_FALSE(Datastore::initializeCacheOrEnd(failure, cacheName()));
    EXPECT_EQ(failure.shown, 1);
    EXPECT_EQ(failure.caption, QStringLiteral("Error"));
    EXPECT_EQ(failure.text, QStringLiteral("Cannot create Cache... Failed to initialize.\n"
                                           "Application will terminate now!\n"
                                           "[unable to open database file (Code: 14)]"));
    EXPECT_EQ(failure.exitCode, 1);
    EXPECT_TRUE(QFileInfo(cacheName() + "/inside").isFile());
}

TEST_F(CacheFile, ASuccessfulStartShowsNothing) {
    RecordingFailure failure;
    EXPECT_TRUE(Datastore::initializeCacheOrEnd(failure, cacheName()));
    EXPECT_EQ(failure.shown, 0);
    EXPECT_FALSE(failure.exitCode.has_value());
}

// Only proof that the content is not a database lets the check replace a
// file; a lock, a read error or a lack of memory must not cost the cache.
TEST(CacheCheck, OnlyProofOfForeignContentCountsAsUnusable) {
    struct Case {
        std::int32_t code;
        bool unusable;
    };
    const Case cases[] = {{SQLITE_NOTADB, true},    {SQLITE_CORRUPT, true}, {SQLITE_BUSY, false},
                          {SQLITE_LOCKED, false},   {SQLITE_IOERR, false},  {SQLITE_NOMEM, false},
                          {SQLITE_CANTOPEN, false}, {SQLITE_PERM, false},   {SQLITE_ERROR, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(Datastore::meansUnusableFile(c.code), c.unusable);
    }
}

} // namespace
