// SPDX-License-Identifier: GPL-3.0-or-later
// The database access layer on real files: errors and their message form,
// statement states, binding round trips, transactions between two
// connections, the busy handler and the allocation hook.
#include "cache/SQLite.h"

#include "Threads/Threads.h"

#include "test_support.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Fixture giving each test its own temporary folder, so every test opens a fresh database file and
// no test sees another's tables, locks or log files.
class SQLiteLayer : public ::testing::Test {
protected:
    // The file does not exist until the first SQLite::DB is opened on this name.
    QString databaseName() const { return folder_.file(QStringLiteral("test.db")); }

    TempFolder folder_;
};

// A connection that fails at once where another holds a lock: the busy
// handler removed, so a test sees which locks a transaction takes.
class ImpatientDB : public SQLite::DB {
public:
    // Passing a null callback to sqlite3_busy_handler clears whatever handler the base constructor
    // installed. A locked database then answers SQLITE_BUSY on the first attempt instead of
    // waiting.
    explicit ImpatientDB(const QString& name) : SQLite::DB(name) {
        sqlite3_busy_handler(handle(), nullptr, nullptr);
    }
};

// Each case misuses a statement or a transaction. The failure must come from the layer itself, so
// the code is -1 rather than an engine code, and the message text is compared exactly.
TEST_F(SQLiteLayer, MisuseRaisesTheLayersOwnMessagesWithCodeMinusOne) {
    SQLite::DB db(databaseName());
    db.exec("CREATE TABLE t (v INTEGER)");
    db.exec("INSERT INTO t VALUES (1)");

    struct Case {
        const char* name;
        std::function<void()> misuse;
        const char* message;
    };
    // Every lambda builds its own statement or transaction on the shared connection, so its
    // destructor releases it before the next case runs.
    const std::vector<Case> cases = {
        {"step after the last row",
         [&] {
             SQLite::Stmt statement(db, "SELECT v FROM t");
             ASSERT_TRUE(statement.step());
             ASSERT_FALSE(statement.step());
             // This is the third step: the second already returned false and marked the statement
             // done.
             statement.step();
         },
         "Statement already done!"},
        {"column before the first step",
         [&] {
             SQLite::Stmt statement(db, "SELECT v FROM t");
             // Before the first step there is no current row, so column has nothing to read.
             statement.column(0);
         },
         "No Result!"},
        {"column after the last row",
         [&] {
             SQLite::Stmt statement(db, "SELECT v FROM t");
             ASSERT_TRUE(statement.step());
             ASSERT_FALSE(statement.step());
             statement.column(0);
         },
         "Statement already done!"},
        {"column after a reset",
         [&] {
             SQLite::Stmt statement(db, "SELECT v FROM t");
             ASSERT_TRUE(statement.step());
             // reset returns the statement to its state before the first row, so column fails the
             // same way as in the case before the first step.
             statement.reset();
             statement.column(0);
         },
         "No Result!"},
        {"commit twice",
         [&] {
             SQLite::Trans transaction(db);
             transaction.commit();
             transaction.commit();
         },
         "Transaction alreay finished"},
        {"rollback after commit",
         [&] {
             SQLite::Trans transaction(db);
             transaction.commit();
             transaction.rollback();
         },
         "Transaction alreay finished"},
        {"commit after rollback",
         [&] {
             SQLite::Trans transaction(db);
             transaction.rollback();
             transaction.commit();
         },
         "Transaction alreay finished"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [code, message] = sqliteFailure(c.misuse);
        EXPECT_EQ(code, -1);
        EXPECT_EQ(message, QString::fromLatin1(c.message));
    }
    // None of the transactions above is left open.
    EXPECT_NE(sqlite3_get_autocommit(db.handle()), 0);
}

// Engine errors keep the engine's own text with " (Code: N)" appended, where N is the engine's
// result code.
TEST_F(SQLiteLayer, EngineFailuresCarryTheEngineTextAndCode) {
    SQLite::DB db(databaseName());
    db.exec("CREATE TABLE t (v INTEGER UNIQUE)");
    db.exec("INSERT INTO t VALUES (1)");

    struct Case {
        const char* name;
        std::function<void()> action;
        std::int32_t code;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"syntax", [&] { SQLite::Stmt statement(db, "SELEC 1"); }, SQLITE_ERROR,
         "near \"SELEC\": syntax error (Code: 1)"},
        {"unknown table", [&] { db.exec("SELECT * FROM missing"); }, SQLITE_ERROR,
         "no such table: missing (Code: 1)"},
        {"constraint", [&] { db.exec("INSERT INTO t VALUES (1)"); }, SQLITE_CONSTRAINT,
         "UNIQUE constraint failed: t.v (Code: 19)"},
        {"parameter out of range",
         [&] {
             SQLite::Stmt statement(db, "SELECT ?");
             // "SELECT ?" has a single parameter, so index 2 is out of range. The engine rejects
             // it at bind time with SQLITE_RANGE (25), before any step.
             statement.bind(2, std::int32_t{1});
         },
         SQLITE_RANGE, "column index out of range (Code: 25)"},
        {"open a directory", [&] { SQLite::DB other(folder_.path()); }, SQLITE_CANTOPEN,
         "unable to open database file (Code: 14)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [code, message] = sqliteFailure(c.action);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(message, QString::fromLatin1(c.message));
    }
}

TEST_F(SQLiteLayer, AResetStatementRunsAgainWithTheSameBoundValues) {
    SQLite::DB db(databaseName());
    db.exec("CREATE TABLE t (v INTEGER)");
    db.exec("INSERT INTO t VALUES (1), (2), (3)");

    // The rows are 1, 2 and 3, so with 2 bound the count is 2. Getting 2 in every round shows that
    // reset keeps the bound value.
    SQLite::Stmt statement(db, "SELECT count(*) FROM t WHERE v >= ?");
    statement.bind(1, std::int32_t{2});
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(statement.step());
        EXPECT_EQ(statement.column(0).asInt(), 2);
        EXPECT_FALSE(statement.step());
        EXPECT_TRUE(statement.done());
        // After reset the statement is neither done nor on a row, so the next step runs the query
        // again from the start.
        statement.reset();
        EXPECT_FALSE(statement.done());
        EXPECT_FALSE(statement.hasRow());
    }
    {
        // A resetter resets on every way out of its scope.
        SQLite::Resetter resetter(statement);
        // This statement was not reset after the loop, so its first step here returns the count
        // row and the second finishes it.
        ASSERT_TRUE(statement.step());
        EXPECT_FALSE(statement.step());
    }
    // The statement went past its last row inside the block but is not done here, so the
    // Resetter's destructor reset it.
    EXPECT_FALSE(statement.done());
    EXPECT_TRUE(statement.step());
}

TEST_F(SQLiteLayer, ExecDiscardsRowsFormatsWithTheEnginesPrintfAndRunsOneStatement) {
    SQLite::DB db(databaseName());
    db.exec("PRAGMA journal_mode = MEMORY"); // answers with a row
    EXPECT_EQ(queryText(db, "PRAGMA journal_mode"), QStringLiteral("memory"));

    // Only the first statement is prepared and run; the text after the semicolon is dropped, so
    // table b is never created.
    db.exec("CREATE TABLE a (name TEXT); CREATE TABLE b (name TEXT)");
    EXPECT_EQ(queryInt(db, "SELECT count(*) FROM sqlite_master WHERE name = 'b'"), 0);

    const char* awkward = "O'Brien; DROP TABLE a; --";
    // %Q wraps the text in quotes and doubles the quote inside it, so the whole string is stored
    // as one value and the DROP is never run.
    db.exec("INSERT INTO a VALUES (%Q)", awkward);
    // %q doubles quotes without adding any, %d writes 42 and %% writes a single percent sign, so
    // the stored text reads x'y 42%.
    db.exec("INSERT INTO a VALUES ('%q %d%%')", "x'y", 42);
    SQLite::Stmt rows(db, "SELECT name FROM a ORDER BY rowid");
    ASSERT_TRUE(rows.step());
    EXPECT_EQ(rows.column(0).asStdString(), awkward);
    ASSERT_TRUE(rows.step());
    EXPECT_EQ(rows.column(0).asStdString(), "x'y 42%");
}

TEST_F(SQLiteLayer, AStatementKeepsWhatItDidNotPrepare) {
    SQLite::DB db(databaseName());
    SQLite::Stmt statement(db, "SELECT 1; SELECT 2");
    // The tail is the unprepared rest of the text, counted from just after the semicolon, so it
    // keeps the leading space.
    EXPECT_EQ(statement.tail(), " SELECT 2");
    EXPECT_TRUE(statement.prepared());

    // A string holding only a comment prepares no statement. Stepping it returns false and counts
    // as done instead of throwing.
    SQLite::Stmt blank(db, "  -- nothing");
    EXPECT_FALSE(blank.step());
    EXPECT_TRUE(blank.done());
}

TEST_F(SQLiteLayer, ValuesComeBackAsTheyWereBound) {
    SQLite::DB db(databaseName());
    db.exec("CREATE TABLE t (v)");

    const QString texts[] = {
        QString(),
        QStringLiteral(""),
        QStringLiteral("plain"),
        QString::fromUtf8("Grüße aus Köln – 日本語 – \xF0\x9F\x8E\x89"),
        QStringLiteral("embedded") + QChar(0) + QStringLiteral("zero"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        db.exec("DELETE FROM t");
        SQLite::Stmt insert(db, "INSERT INTO t VALUES (?)");
        insert.bind(1, text);
        EXPECT_FALSE(insert.step());
        SQLite::Stmt select(db, "SELECT v, length(CAST(v AS BLOB)) FROM t");
        ASSERT_TRUE(select.step());
        EXPECT_EQ(select.column(0).type(), SQLITE_TEXT);
        EXPECT_EQ(select.column(0).asString(), text);
        // CAST to BLOB makes length count bytes, not characters. For example "plain" gives 5,
        // while each ü adds two bytes.
        EXPECT_EQ(select.column(1).asInt(), text.toUtf8().size()); // the whole UTF-8 form
        EXPECT_EQ(select.column(0).asStdString(), text.toStdString());
    }

    struct Number {
        std::int64_t value;
        bool as32;
    };
    // Values within the 32-bit range go through the int32 bind overload and the rest through the
    // int64 one. Each must read back unchanged, both as an integer and as a double.
    const Number numbers[] = {{0, true},
                              {-1, true},
                              {INT32_MIN, true},
                              {INT32_MAX, true},
                              {INT64_MIN, false},
                              {INT64_MAX, false},
                              {133'485'408'000'000'000, false}}; // a file time
    for (const Number& number : numbers) {
        SCOPED_TRACE(number.value);
        db.exec("DELETE FROM t");
        SQLite::Stmt insert(db, "INSERT INTO t VALUES (?)");
        if (number.as32) {
            insert.bind(1, static_cast<std::int32_t>(number.value));
        } else {
            insert.bind(1, number.value);
        }
        insert.step();
        SQLite::Stmt select(db, "SELECT v FROM t");
        ASSERT_TRUE(select.step());
        EXPECT_EQ(select.column(0).type(), SQLITE_INTEGER);
        EXPECT_EQ(select.column(0).asInt64(), number.value);
        EXPECT_DOUBLE_EQ(select.column(0).asDouble(), static_cast<double>(number.value));
    }

    // A signature-sized blob with zero bytes inside.
    unsigned char blob[84];
    for (std::size_t i = 0; i < sizeof blob; ++i) {
        blob[i] = static_cast<unsigned char>(i * 7);
    }
    db.exec("DELETE FROM t");
    {
        SQLite::Stmt insert(db, "INSERT INTO t VALUES (?)");
        insert.bind(1, blob, sizeof blob);
        insert.step();
    }
    // The bytes at offsets 10 to 19 are overwritten after the insert. The read-back below still
    // expects the old pattern, which shows the engine did not keep a pointer into this buffer.
    std::memset(blob + 10, 0xFF, 10); // the engine kept its own copy
    SQLite::Stmt select(db, "SELECT v, NULL FROM t");
    ASSERT_TRUE(select.step());
    const auto [bytes, size] = select.column(0).asBlob();
    ASSERT_EQ(size, 84);
    for (int i = 0; i < size; ++i) {
        EXPECT_EQ(static_cast<const unsigned char*>(bytes)[i], static_cast<unsigned char>(i * 7));
    }
    // A NULL column yields a null C string, a null QString and a null blob pointer; none of them
    // throws.
    EXPECT_EQ(select.column(1).type(), SQLITE_NULL);
    EXPECT_EQ(select.column(1).asCString(), nullptr);
    EXPECT_TRUE(select.column(1).asString().isNull());
    EXPECT_EQ(select.column(1).asBlob().first, nullptr);
}

TEST_F(SQLiteLayer, ACopiedStatementIsPreparedAnewOnTheSameConnection) {
    SQLite::DB db(databaseName());
    db.exec("CREATE TABLE t (v INTEGER)");
    db.exec("INSERT INTO t VALUES (1), (2)");
    SQLite::Stmt original(db, "SELECT v FROM t WHERE v > ? ORDER BY v");
    original.bind(1, std::int32_t{1});
    ASSERT_TRUE(original.step());

    // Copying does not share the handle: it prepares the same SQL again on the same connection,
    // starts with no row and has bindings of its own.
    SQLite::Stmt copy(original);
    EXPECT_NE(copy.handle(), original.handle());
    EXPECT_EQ(&copy.connection(), &db);
    EXPECT_FALSE(copy.hasRow());
    copy.bind(1, std::int32_t{0});
    ASSERT_TRUE(copy.step());
    EXPECT_EQ(copy.column(0).asInt(), 1);
    // The original bound 1, so its only row is 2. The copy bound 0, and its first row, 1, does not
    // move the original.
    EXPECT_EQ(original.column(0).asInt(), 2); // the original is where it was
}

TEST_F(SQLiteLayer, LastInsertIdAndChangesFollowTheConnection) {
    SQLite::DB db(databaseName());
    db.exec("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT, v INTEGER)");
    db.exec("INSERT INTO t (v) VALUES (10)");
    db.exec("INSERT INTO t (v) VALUES (11)");
    // With AUTOINCREMENT on an empty table the two inserts get ids 1 and 2. changes reports the
    // rows of the last statement, and the UPDATE touched both.
    EXPECT_EQ(db.lastInsertId(), 2);
    db.exec("UPDATE t SET v = v + 1");
    EXPECT_EQ(db.changes(), 2);
}

TEST_F(SQLiteLayer, ATransactionLeftUnfinishedIsRolledBack) {
    SQLite::DB db(databaseName());
    db.exec("CREATE TABLE t (v INTEGER)");
    {
        SQLite::Trans transaction(db);
        db.exec("INSERT INTO t VALUES (1)");
    }
    EXPECT_EQ(queryInt(db, "SELECT count(*) FROM t"), 0);
    EXPECT_NE(sqlite3_get_autocommit(db.handle()), 0);
    {
        SQLite::Trans transaction(db);
        db.exec("INSERT INTO t VALUES (2)");
        transaction.commit();
    }
    EXPECT_EQ(queryInt(db, "SELECT count(*) FROM t"), 1);
}

// The lock a transaction holds right after it began, seen from a second
// connection that does not wait: reads pass an immediate transaction and stop
// at an exclusive one; writes stop at both. Never deferred: the lock is there
// before the first statement.
TEST_F(SQLiteLayer, TransactionModesBeginImmediateOrExclusive) {
    {
        SQLite::DB setup(databaseName());
        setup.exec("CREATE TABLE t (v INTEGER)");
    }
    struct Case {
        std::int32_t mode;
        bool othersMayRead;
    };
    // The expectations treat modes 0 and 7 the same as Immediate: reads from the other connection
    // pass, writes do not. Only Exclusive also blocks reads.
    const Case cases[] = {
        {0, true}, {SQLite::Immediate, true}, {7, true}, {SQLite::Exclusive, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        SQLite::DB owner(databaseName());
        ImpatientDB other(databaseName());
        // The transaction takes its lock at construction, before any statement, which is what the
        // probes below observe.
        SQLite::Trans transaction(owner, c.mode);

        const auto [readCode, readMessage] =
            sqliteFailure([&] { other.exec("SELECT count(*) FROM t"); });
        EXPECT_EQ(readCode, c.othersMayRead ? 0 : SQLITE_BUSY);
        const auto [writeCode, writeMessage] =
            sqliteFailure([&] { other.exec("INSERT INTO t VALUES (1)"); });
        EXPECT_EQ(writeCode, SQLITE_BUSY);
        EXPECT_EQ(writeMessage, QStringLiteral("database is locked (Code: 5)"));
    }
}

// Connection `reader` keeps a read open (a statement on a row) and tries to
// write while `writer` holds the write lock. Waiting cannot help (the writer
// may need the reader to finish), so the engine does not call the busy
// handler and the write fails at once with code 5, in both journal modes.
TEST_F(SQLiteLayer, AWriteBlockedByAnotherConnectionFailsWithCode5) {
    // Each journal mode gets its own file, because a file already switched to WAL would carry that
    // mode into the next round.
    for (const char* journal : {"DELETE", "WAL"}) {
        SCOPED_TRACE(journal);
        const QString name = folder_.file(QStringLiteral("busy-%1.db").arg(journal));
        SQLite::DB writer(name);
        writer.exec("PRAGMA journal_mode = %s", journal);
        writer.exec("CREATE TABLE t (v INTEGER)");
        writer.exec("INSERT INTO t VALUES (1), (2)");

        SQLite::DB reader(name); // with the program's busy handler
        SQLite::Stmt reading(reader, "SELECT v FROM t");
        // A statement left on a row keeps the reader's read transaction open.
        ASSERT_TRUE(reading.step());

        SQLite::Trans transaction(writer);
        writer.exec("INSERT INTO t VALUES (3)");

        const auto [code, message] =
            sqliteFailure([&] { reader.exec("INSERT INTO t VALUES (4)"); });
        EXPECT_EQ(code, 5);
        EXPECT_EQ(message, QStringLiteral("database is locked (Code: 5)"));
        // Resetting the statement ends the reader's read, so the writer can commit and the reader
        // can count afterwards.
        reading.reset();
        transaction.commit();
        // The two setup rows plus the committed 3 make 3; the reader's insert of 4 failed and left
        // nothing.
        EXPECT_EQ(queryInt(reader, "SELECT count(*) FROM t"), 3);
    }
}

// Without the busy handler the second writer would fail at once; with it, it
// waits for the first one's commit and then succeeds.
TEST_F(SQLiteLayer, TheBusyHandlerWaitsForAnotherConnectionsLock) {
    {
        SQLite::DB setup(databaseName());
        setup.exec("CREATE TABLE t (v INTEGER)");
    }
    SQLite::DB first(databaseName());
    SQLite::Trans held(first);
    first.exec("INSERT INTO t VALUES (1)");

    std::atomic<bool> started{false};
    std::pair<std::int32_t, QString> secondResult;
    std::thread second([&] {
        SQLite::DB db(databaseName());
        // started is set before the write is attempted. The main thread spins on it so that the
        // sleep below begins only once the thread exists.
        started = true;
        secondResult = sqliteFailure([&] {
            SQLite::Trans transaction(db);
            db.exec("INSERT INTO t VALUES (2)");
            transaction.commit();
        });
    });
    while (!started) {
        std::this_thread::yield();
    }
    // Gives the second connection time to meet the lock; the result does not
    // depend on how long that takes.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Releasing the lock lets the second connection's busy handler retry and succeed.
    held.commit();
    second.join();
    EXPECT_EQ(secondResult.first, 0) << secondResult.second.toStdString();
    EXPECT_EQ(queryInt(first, "SELECT count(*) FROM t"), 2);
}

// A database failure on a worker reaches the owner with its message, and a
// copy keeps its type and code.
TEST_F(SQLiteLayer, AFailureOnAWorkerThreadKeepsItsMessage) {
    class Worker : public Threads::Thread {
    public:
        // The name is kept so execute, running on the worker thread, opens its own connection
        // there.
        explicit Worker(QString name)
            : Threads::Thread(QStringLiteral("cache::test"), 0), name_(name) {}

    protected:
        std::int32_t execute(void*) override {
            SQLite::DB db(name_);
            db.exec("SELECT * FROM missing");
            return 0;
        }

    private:
        QString name_;
    };
    auto worker = std::make_shared<Worker>(databaseName());
    try {
        // A query on a missing table makes execute throw. run passes the failure on as
        // EKnownThreadingException, which keeps the engine text.
        worker->run();
        ADD_FAILURE() << "no exception";
    } catch (const EKnownThreadingException& failure) {
        EXPECT_EQ(failure.innerMessage(), QStringLiteral("no such table: missing (Code: 1)"));
    }

    // Built from only a code, the exception takes the engine's text for it, formatted like every
    // other engine failure.
    const SQLite::Exception original(SQLITE_BUSY);
    // clone returns an owned copy typed as the base exception. The dynamic_cast and raise below
    // check that the copy keeps its real type and code.
    const std::unique_ptr<Threads::Exception> copy = original.clone();
    const auto* typed = dynamic_cast<const SQLite::Exception*>(copy.get());
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->code(), SQLITE_BUSY);
    EXPECT_EQ(typed->message(), QStringLiteral("database is locked (Code: 5)"));
    EXPECT_THROW(copy->raise(), SQLite::Exception);
}

TEST(BusyHandler, WaitsLongerTheLongerALockIsHeldThenGivesUp) {
    struct Case {
        std::int32_t count;
        std::int32_t waitMs;
    };
    // These are the edges of the schedule: 0 to 49 calls wait nothing, 50 to 999 wait 100 ms, 1000
    // to 1199 wait 1000 ms, and from 1200 on -1 means give up.
    const Case cases[] = {{0, 0},       {49, 0},      {50, 100},  {999, 100},
                          {1000, 1000}, {1199, 1000}, {1200, -1}, {5000, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(SQLite::busyWaitMs(c.count), c.waitMs);
    }
    // The whole schedule: about 295 s before giving up.
    std::int64_t total = 0;
    // The sum stops at the first negative wait: 50 zeros, then 950 waits of 100 ms and 200 of 1000
    // ms, 295000 ms in all.
    for (std::int32_t count = 0; SQLite::busyWaitMs(count) >= 0; ++count) {
        total += SQLite::busyWaitMs(count);
    }
    EXPECT_EQ(total, 950 * 100 + 200 * 1000);
}

TEST(SqliteAlloc, BlocksCarryTheirRoundedSize) {
    const sqlite3_mem_methods& memory = SQLite::SqliteAlloc::methods();
    for (int bytes : {1, 7, 8, 9, 84, 1000, 65537}) {
        SCOPED_TRACE(bytes);
        // Sizes round up to the next multiple of 8: 9 gives 16, 84 gives 88, and 65537 gives
        // 65544.
        const int rounded = (bytes + 7) / 8 * 8;
        EXPECT_EQ(memory.xRoundup(bytes), rounded);
        auto* block = static_cast<unsigned char*>(memory.xMalloc(bytes));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 8, 0u);
        EXPECT_EQ(memory.xSize(block), rounded);
        std::memset(block, 0x5A, static_cast<std::size_t>(bytes));

        // Growing to three times the size rounds again, so 9 bytes become 27 and then 32. The
        // first bytes filled before must survive the move.
        block = static_cast<unsigned char*>(memory.xRealloc(block, bytes * 3));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(memory.xSize(block), (bytes * 3 + 7) / 8 * 8);
        for (int i = 0; i < bytes; ++i) {
            ASSERT_EQ(block[i], 0x5A);
        }
        memory.xFree(block);
    }
    // A null block has size 0, and freeing null must be accepted.
    EXPECT_EQ(memory.xSize(nullptr), 0);
    memory.xFree(nullptr);
    EXPECT_EQ(memory.xInit(nullptr), SQLITE_OK);
}

TEST(SqliteAlloc, TheEngineUsesTheHookAndARepeatedInstallChangesNothing) {
    // main installed the hook before the first connection. Reading the
    // engine's routines needs it stopped; no connection is open here.
    ASSERT_EQ(sqlite3_shutdown(), SQLITE_OK);
    sqlite3_mem_methods current{};
    ASSERT_EQ(sqlite3_config(SQLITE_CONFIG_GETMALLOC, &current), SQLITE_OK);
    EXPECT_EQ(current.xMalloc, SQLite::SqliteAlloc::methods().xMalloc);
    EXPECT_EQ(current.xFree, SQLite::SqliteAlloc::methods().xFree);

    TempFolder folder;
    // Opening a connection starts the engine again, still with the hook that was installed.
    SQLite::DB db(folder.file(QStringLiteral("a.db"))); // starts the engine again
    SQLite::SqliteAlloc::install();                     // refused by the running engine
    db.exec("CREATE TABLE t (v)");
    // A 100000-byte random blob makes the engine allocate a large block through the hook. Reading
    // back its full length shows the allocations worked.
    db.exec("INSERT INTO t VALUES (randomblob(100000))");
    EXPECT_EQ(queryInt(db, "SELECT length(v) FROM t"), 100000);
}

} // namespace
