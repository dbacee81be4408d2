// SPDX-License-Identifier: GPL-3.0-or-later
// The database access layer: connections, prepared statements with typed
// binding and column access, a scoped reset, transactions and batch execution
// over the SQLite interface that the core library offers.
//
// Errors: every engine failure and every misuse raises SQLite::Exception;
// nothing returns an error code. Engine failures carry "<engine text> (Code: n)"
// and the engine's primary result code (5 for a lock the busy handler gave up
// on); misuse carries "Statement already done!", "No Result!" or "Transaction
// alreay finished" with code -1.
//
// Threads: the layer has no locks. A connection and its statements belong to
// one thread at a time; threads that work in parallel open their own
// connections to the same file and rely on the engine's file locks and the
// busy handler (busyWaitMs). The allocation hook's routines may run on any
// thread.
//
// Ownership: a statement, a transaction, a column accessor and a resetter
// refer to their connection or statement without owning it and must not
// outlive it. Pointers handed out by Data (text, blob) belong to the engine and
// stay valid until the statement's next step, reset or finalize.
#pragma once

#include "Threads/Exceptions.h"

#include <dorvane/core_sqlite.h>

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace SQLite {

// Every database failure. Threads::Exception is the program's base exception
// (a message and the source position that raised it); this adds the result
// code. A thread body that fails with it is reported with its message.
class Exception : public Threads::Exception {
public:
    // A failure the layer detected itself: code -1.
    explicit Exception(const QString& message, SourcePosition where = SourcePosition::here());
    // The connection's current error: "%s (Code: %d)" from sqlite3_errmsg and
    // sqlite3_errcode, and that code. A null connection reads as out of memory.
    explicit Exception(sqlite3* connection, SourcePosition where = SourcePosition::here());
    // A result code without a connection to ask: the engine's text for it.
    explicit Exception(std::int32_t code, SourcePosition where = SourcePosition::here());

    std::int32_t code() const noexcept { return code_; }

    std::unique_ptr<Threads::Exception> clone() const override;
    [[noreturn]] void raise() const override;

private:
    std::int32_t code_;
};

// How long the busy handler waits before its (count+1)-th retry of one lock
// wait: 0 (yield) for the first 50 calls, then 100 ms up to call 1000, then
// 1000 ms up to call 1200; -1 means give up, and the statement fails with code
// 5. One wait is thus bounded at about 295 s.
std::int32_t busyWaitMs(std::int32_t count) noexcept;

// One open connection. Not copyable; derived connection classes add pragmas,
// prepared statements and caches.
class DB {
public:
    // Opens (creating when missing) the file for reading and writing and
    // installs the busy handler. Raises Exception when the engine refuses.
    explicit DB(const QString& fileName);
    virtual ~DB();

    DB(const DB&) = delete;
    DB& operator=(const DB&) = delete;

    // Formats the SQL with the engine's printf (so %q, %Q and %w are there),
    // then prepares, steps once, resets and finalizes it. Rows are discarded;
    // only the first statement of the text runs. A literal % is written %%.
    void exec(const char* format, ...);

    // Row id of the most recent successful insert on this connection.
    std::int64_t lastInsertId() const;
    // Rows changed by the most recent insert, update or delete.
    std::int64_t changes() const;

    // The engine's handle, for the layer's statements; the connection owns it.
    sqlite3* handle() const noexcept { return handle_; }
    // True after reopenImmutable.
    bool immutable() const noexcept { return immutable_; }
    // The file name as given, in UTF-8.
    const QByteArray& fileName() const noexcept { return fileName_; }

protected:
    // Closes the connection and opens the same file again for reading only,
    // as a file that nothing changes: no lock, no log, no shared memory is
    // touched, so a file on a full or read-only disk can still be read.
    // Committed content still in a write-ahead log is not seen. Raises
    // Exception when even that fails.
    void reopenImmutable();

private:
    sqlite3* handle_ = nullptr;
    QByteArray fileName_;
    bool immutable_ = false;
};

class Stmt;
class DataItr;

// Column access to the current row. Every operation reads from the engine;
// the pointer results are valid until the statement's next step or reset.
class BaseData {
public:
    virtual ~BaseData() = default;
    virtual std::int32_t asInt() const = 0;
    virtual std::int64_t asInt64() const = 0;
    virtual double asDouble() const = 0;
    // The engine's UTF-8 text; null for NULL.
    virtual const char* asCString() const = 0;
    // A copy of the text; empty for NULL.
    virtual std::string asStdString() const = 0;
    // The engine's blob and its byte count; {nullptr, 0} for NULL or empty.
    virtual std::pair<const void*, std::int32_t> asBlob() const = 0;
    // The text decoded from UTF-8; empty for NULL.
    virtual QString asString() const = 0;
    // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
    virtual std::int32_t type() const = 0;
};

// One column (0-based) of a statement's current row.
class Data final : public BaseData {
public:
    Data(const Stmt& statement, std::int32_t index) : statement_(&statement), index_(index) {}

    std::int32_t asInt() const override;
    std::int64_t asInt64() const override;
    double asDouble() const override;
    const char* asCString() const override;
    std::string asStdString() const override;
    std::pair<const void*, std::int32_t> asBlob() const override;
    QString asString() const override;
    std::int32_t type() const override;

private:
    sqlite3_stmt* handle() const;

    const Stmt* statement_;
    std::int32_t index_;
};

// Transaction modes: both 0 and Immediate begin IMMEDIATE, Exclusive begins
// EXCLUSIVE. A transaction never begins deferred, so its first write cannot
// fail on a lock after its reads.
inline constexpr std::int32_t Immediate = 1;
inline constexpr std::int32_t Exclusive = 2;

// One prepared statement. Cycle: bind, step (read columns while it returns
// true), reset; bound values stay in place across reset.
class Stmt {
public:
    // Prepares at once; raises Exception when the engine refuses the SQL.
    // Only the first SQL statement of the text is prepared (see tail()).
    Stmt(DB& connection, const char* sql);
    Stmt(DB& connection, const std::string& sql);
    Stmt(DB& connection, const QString& sql); // ASCII SQL
    // A new statement on the same connection with the same SQL, prepared anew
    // (no bound values, no state).
    Stmt(const Stmt& other);
    Stmt(Stmt&& other) noexcept;
    Stmt& operator=(const Stmt&) = delete;
    Stmt& operator=(Stmt&&) = delete;
    ~Stmt();

    // index is 1-based. Text and blobs are copied by the engine.
    void bind(std::int32_t index, std::int32_t value);
    void bind(std::int32_t index, std::int64_t value);
    void bind(std::int32_t index, const QString& value); // as UTF-8
    void bind(std::int32_t index, const void* blob, std::int32_t bytes);

    // True on a row; false when no rows remain (the statement is then done).
    // Raises "Statement already done!" when it was done already, until reset.
    bool step();
    // Ready to step again from the start with the same bound values. Raises
    // the engine's error when the last step failed.
    void reset();
    // Column `index` (0-based) of the current row. Raises "Statement already
    // done!" when done, "No Result!" when there is no current row.
    Data column(std::int32_t index) const;
    // Releases the engine's statement; the object is then unusable except for
    // a copy. Called by the destructor.
    void finalize() noexcept;

    // Runs the statement once for each value set the iterator binds, all in
    // one transaction of `mode`, then finalizes the statement and commits.
    // A failure rolls the whole batch back and raises. An empty iterator
    // commits an empty transaction.
    void executeAll(DataItr& iterator, std::int32_t mode = 0);

    const std::string& sql() const noexcept { return sql_; }
    // What the engine did not prepare: the text after the first statement.
    const std::string& tail() const noexcept { return tail_; }
    DB& connection() const noexcept { return *db_; }
    sqlite3_stmt* handle() const noexcept { return handle_; }
    bool prepared() const noexcept { return prepared_; }
    bool done() const noexcept { return done_; }
    bool hasRow() const noexcept { return hasRow_; }

private:
    void prepare();
    void check(int result) const;

    sqlite3_stmt* handle_ = nullptr;
    std::string sql_;
    std::string tail_;
    DB* db_;
    bool prepared_ = false;
    bool done_ = false;
    bool hasRow_ = false;
};

// Resets a statement when it goes out of scope, also when an exception
// passes. A reset that fails here is ignored: the failure that matters has
// already been raised by step.
class Resetter {
public:
    explicit Resetter(Stmt& statement) : statement_(statement) {}
    ~Resetter();
    Resetter(const Resetter&) = delete;
    Resetter& operator=(const Resetter&) = delete;

private:
    Stmt& statement_;
};

// The values for Stmt::executeAll: while hasNext() holds, bindNext binds the
// next value set into the statement and moves on.
class DataItr {
public:
    virtual ~DataItr() = default;
    virtual bool hasNext() = 0;
    virtual void bindNext(Stmt& statement) = 0;
};

// One transaction, begun at construction (see Immediate, Exclusive). Not
// finished when the object goes away: rolled back.
class Trans {
public:
    Trans(DB& connection, std::int32_t mode = 0);
    ~Trans();
    Trans(const Trans&) = delete;
    Trans& operator=(const Trans&) = delete;

    // Raise "Transaction alreay finished" when committed or rolled back
    // already. A COMMIT the engine refuses (a deferred foreign key, a lock)
    // leaves the transaction open, so that destruction rolls it back.
    void commit();
    void rollback();
    bool finished() const noexcept { return finished_; }

private:
    bool finished_ = false;
    DB& db_;
};

// Makes the engine take its memory from the core library's heap (coreAlloc,
// coreRealloc, coreFree), each block with an 8-byte size header. install()
// must run before the first connection of the process is opened; later, the
// engine refuses it and nothing changes (the result is not examined).
class SqliteAlloc {
public:
    static void install() noexcept;
    // The routines themselves, for tests.
    static const sqlite3_mem_methods& methods() noexcept;
};

} // namespace SQLite
