// SPDX-License-Identifier: GPL-3.0-or-later
#include "cache/SQLite.h"

#include <dorvane/core.h>

#include <QUrl>

#include <chrono>
#include <cstdarg>
#include <limits>
#include <thread>

namespace SQLite {

namespace {

QString engineMessage(const char* text, std::int32_t code) {
    return QString::asprintf("%s (Code: %d)", text, code);
}

// The engine calls this each time a lock is busy, with count the number of earlier calls for the
// same wait. Returning 0 makes the statement fail with SQLITE_BUSY, and 1 retries. For example,
// count 49 yields, count 50 sleeps 100 ms, and count 1200 gives up.
int busyHandler(void*, int count) {
    const std::int32_t wait = busyWaitMs(count);
    if (wait < 0) {
        return 0;
    }
    if (wait == 0) {
        std::this_thread::yield();
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    }
    return 1;
}

} // namespace

// --- Exception ---------------------------------------------------------------

Exception::Exception(const QString& message, SourcePosition where)
    : Threads::Exception(message, QString(), where), code_(-1) {}

// The message and the code are both read from the connection's current error state, so this must
// be built before any other call on that connection overwrites it.
Exception::Exception(sqlite3* connection, SourcePosition where)
    : Threads::Exception(engineMessage(sqlite3_errmsg(connection), sqlite3_errcode(connection)),
                         QString(), where),
      code_(sqlite3_errcode(connection)) {}

Exception::Exception(std::int32_t code, SourcePosition where)
    : Threads::Exception(engineMessage(sqlite3_errstr(code), code), QString(), where), code_(code) {
}

// The copy keeps the dynamic type, and raise throws *this by value. A clone rethrown later is
// therefore still caught as SQLite::Exception, with code_ intact, and not only as the base.
std::unique_ptr<Threads::Exception> Exception::clone() const {
    return std::make_unique<Exception>(*this);
}

void Exception::raise() const {
    throw *this;
}

// The boundaries are exclusive upper limits: 999 gives 100, 1000 gives 1000, 1199 gives 1000, and
// 1200 gives -1.
std::int32_t busyWaitMs(std::int32_t count) noexcept {
    if (count < 50) {
        return 0;
    }
    if (count < 1000) {
        return 100;
    }
    if (count < 1200) {
        return 1000;
    }
    return -1;
}

// --- DB ----------------------------------------------------------------------

namespace {

// Opens name with flags; raises the engine's error when it cannot.
sqlite3* openHandle(const char* name, int flags) {
    sqlite3* handle = nullptr;
    const int result = sqlite3_open_v2(name, &handle, flags, nullptr);
    if (result != SQLITE_OK) {
        // The engine hands out a handle even when opening fails; it carries the
        // error text and must still be closed.
        const Exception failure = handle != nullptr ? Exception(handle, SourcePosition::here())
                                                    : Exception(result, SourcePosition::here());
        // The exception is built before closing because its text is read from the handle, which
        // the close frees. Closing a null handle does nothing.
        sqlite3_close(handle);
        throw failure;
    }
    return handle;
}

} // namespace

// The file name is kept as UTF-8 bytes so that reopenImmutable can open the same path again. The
// busy handler belongs to each handle and must be installed after every open.
DB::DB(const QString& fileName) : fileName_(fileName.toUtf8()) {
    handle_ = openHandle(fileName_.constData(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    sqlite3_busy_handler(handle_, &busyHandler, nullptr);
}

void DB::reopenImmutable() {
    sqlite3_close_v2(handle_);
    // The handle is cleared before reopening so that, if openHandle throws, the destructor closes
    // a null handle instead of the one already closed.
    handle_ = nullptr;
    // Percent-encoding stops characters such as ?, # or % in the path from being read as URI
    // syntax, while "/" stays literal. For example, /data/my cache.db becomes
    // file:/data/my%20cache.db?immutable=1.
    const QByteArray uri =
        "file:" + QUrl::toPercentEncoding(QString::fromUtf8(fileName_), "/") + "?immutable=1";
    handle_ = openHandle(uri.constData(), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    immutable_ = true;
    sqlite3_busy_handler(handle_, &busyHandler, nullptr);
}

DB::~DB() {
    // close_v2: a statement someone still holds keeps the connection alive as
    // a zombie instead of failing the close and leaking it.
    sqlite3_close_v2(handle_);
}

void DB::exec(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // The formatted text is copied and the engine's buffer is freed before preparing, because the
    // Stmt constructor or step may throw. The buffer is null only when memory ran out.
    char* formatted = sqlite3_vmprintf(format, arguments);
    va_end(arguments);
    if (formatted == nullptr) {
        throw Exception(SQLITE_NOMEM, SourcePosition::here());
    }
    std::string sql(formatted);
    sqlite3_free(formatted);

    Stmt statement(*this, sql);
    // If step throws, the Stmt destructor still finalizes the statement. The reset and finalize
    // here run only on success.
    statement.step();
    statement.reset();
    statement.finalize();
}

std::int64_t DB::lastInsertId() const {
    return sqlite3_last_insert_rowid(handle_);
}

std::int64_t DB::changes() const {
    return sqlite3_changes64(handle_);
}

// --- Data --------------------------------------------------------------------

sqlite3_stmt* Data::handle() const {
    // The handle is fetched from the statement on each call, so a Data never keeps its own copy of
    // it.
    return statement_->handle();
}

std::int32_t Data::asInt() const {
    return sqlite3_column_int(handle(), index_);
}

std::int64_t Data::asInt64() const {
    return sqlite3_column_int64(handle(), index_);
}

double Data::asDouble() const {
    return sqlite3_column_double(handle(), index_);
}

const char* Data::asCString() const {
    return reinterpret_cast<const char*>(sqlite3_column_text(handle(), index_));
}

std::string Data::asStdString() const {
    // Text first, then its length: the order the engine documents.
    const char* text = asCString();
    if (text == nullptr) {
        return {};
    }
    // The explicit byte count keeps text that holds zero bytes: "a\0b" yields three characters,
    // not one.
    return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(handle(), index_)));
}

std::pair<const void*, std::int32_t> Data::asBlob() const {
    const void* blob = sqlite3_column_blob(handle(), index_);
    // The blob pointer is fetched before its length, in the same order as for text.
    return {blob, sqlite3_column_bytes(handle(), index_)};
}

QString Data::asString() const {
    const char* text = asCString();
    if (text == nullptr) {
        return {};
    }
    return QString::fromUtf8(text, sqlite3_column_bytes(handle(), index_));
}

std::int32_t Data::type() const {
    return sqlite3_column_type(handle(), index_);
}

// --- Stmt --------------------------------------------------------------------

Stmt::Stmt(DB& connection, const char* sql) : sql_(sql), db_(&connection) {
    prepare();
}

Stmt::Stmt(DB& connection, const std::string& sql) : sql_(sql), db_(&connection) {
    prepare();
}

Stmt::Stmt(DB& connection, const QString& sql) : sql_(sql.toStdString()), db_(&connection) {
    prepare();
}

Stmt::Stmt(const Stmt& other) : sql_(other.sql_), db_(other.db_) {
    prepare();
}

// The source is left with a null handle and prepared_ false, so its destructor releases nothing
// that now belongs to this object.
Stmt::Stmt(Stmt&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), sql_(std::move(other.sql_)),
      tail_(std::move(other.tail_)), db_(other.db_),
      prepared_(std::exchange(other.prepared_, false)), done_(std::exchange(other.done_, false)),
      hasRow_(std::exchange(other.hasRow_, false)) {}

Stmt::~Stmt() {
    finalize();
}

void Stmt::prepare() {
    // Because size + 1 is passed as an int, the text must be at most INT_MAX - 1 bytes. A text of
    // INT_MAX bytes is rejected here rather than overflowing.
    if (sql_.size() >= static_cast<std::size_t>(std::numeric_limits<int>::max())) {
        throw Exception(SQLITE_TOOBIG, SourcePosition::here());
    }
    const char* rest = nullptr;
    // The length includes the terminating zero, which spares the engine a copy.
    const int result = sqlite3_prepare_v2(db_->handle(), sql_.c_str(),
                                          static_cast<int>(sql_.size()) + 1, &handle_, &rest);
    if (result != SQLITE_OK) {
        handle_ = nullptr;
        throw Exception(db_->handle(), SourcePosition::here());
    }
    // For "SELECT 1; SELECT 2" the tail is " SELECT 2". For blank text the engine returns OK with
    // a null handle, and step then reports done at once.
    tail_ = rest != nullptr ? std::string(rest) : std::string();
    prepared_ = true;
}

void Stmt::check(int result) const {
    if (result == SQLITE_OK) {
        return;
    }
    if (handle_ == nullptr) {
        // A finalized statement: the connection's error text is about
        // something else.
        throw Exception(result, SourcePosition::here());
    }
    throw Exception(db_->handle(), SourcePosition::here());
}

void Stmt::bind(std::int32_t index, std::int32_t value) {
    check(sqlite3_bind_int(handle_, index, value));
}

void Stmt::bind(std::int32_t index, std::int64_t value) {
    check(sqlite3_bind_int64(handle_, index, value));
}

void Stmt::bind(std::int32_t index, const QString& value) {
    const QByteArray text = value.toUtf8();
    // The UTF-8 buffer dies when this function returns, so SQLITE_TRANSIENT makes the engine copy
    // it before the call ends.
    check(sqlite3_bind_text(handle_, index, text.constData(), static_cast<int>(text.size()),
                            SQLITE_TRANSIENT));
}

void Stmt::bind(std::int32_t index, const void* blob, std::int32_t bytes) {
    check(sqlite3_bind_blob(handle_, index, blob, bytes, SQLITE_TRANSIENT));
}

bool Stmt::step() {
    if (done_) {
        throw Exception(QStringLiteral("Statement already done!"), SourcePosition::here());
    }
    if (!prepared_) {
        throw Exception(SQLITE_MISUSE, SourcePosition::here());
    }
    if (handle_ == nullptr) {
        // Text without a statement (blank, or only a comment): nothing to run.
        done_ = true;
        return false;
    }
    const int result = sqlite3_step(handle_);
    if (result == SQLITE_ROW) {
        hasRow_ = true;
        return true;
    }
    // On an engine error done_ stays false and hasRow_ is cleared, so a following reset is allowed
    // to run.
    hasRow_ = false;
    if (result == SQLITE_DONE) {
        done_ = true;
        return false;
    }
    throw Exception(db_->handle(), SourcePosition::here());
}

void Stmt::reset() {
    // The flags are cleared before the engine call, so they are already clean even when reset
    // throws. A null handle after blank SQL resets without error.
    done_ = false;
    hasRow_ = false;
    if (sqlite3_reset(handle_) != SQLITE_OK) {
        throw Exception(db_->handle(), SourcePosition::here());
    }
}

Data Stmt::column(std::int32_t index) const {
    // A done statement reports "already done" before "No Result!", because done_ is checked first.
    if (done_) {
        throw Exception(QStringLiteral("Statement already done!"), SourcePosition::here());
    }
    if (!hasRow_) {
        throw Exception(QStringLiteral("No Result!"), SourcePosition::here());
    }
    return Data(*this, index);
}

void Stmt::finalize() noexcept {
    // Only a prepared statement is finalized, and all flags are cleared, so calling this again, or
    // on a moved-from object, does nothing.
    if (prepared_) {
        sqlite3_finalize(handle_);
        handle_ = nullptr;
    }
    prepared_ = false;
    done_ = false;
    hasRow_ = false;
}

void Stmt::executeAll(DataItr& iterator, std::int32_t mode) {
    // The transaction begins before any value is bound. If bindNext or step throws, the Trans
    // destructor rolls the whole batch back and the Stmt destructor finalizes.
    Trans transaction(*db_, mode);
    while (iterator.hasNext()) {
        iterator.bindNext(*this);
        step();
        // Each row is reset right after its step, so the next bindNext starts from a statement
        // that is ready to run.
        reset();
    }
    finalize();
    transaction.commit();
}

// --- Resetter ----------------------------------------------------------------

Resetter::~Resetter() {
    try {
        statement_.reset();
    } catch (const Exception&) {
        // reset repeats the error of a failed step, which step has raised.
    }
}

// --- Trans -------------------------------------------------------------------

Trans::Trans(DB& connection, std::int32_t mode) : db_(connection) {
    // If BEGIN fails, the constructor throws and no destructor runs, so nothing tries to roll
    // back.
    db_.exec(mode == Exclusive ? "BEGIN EXCLUSIVE" : "BEGIN IMMEDIATE");
}

Trans::~Trans() {
    if (finished_) {
        return;
    }
    // Some failures (a full disk, out of memory) make the engine roll back on
    // its own; there is nothing left to roll back then.
    if (sqlite3_get_autocommit(db_.handle()) != 0) {
        return;
    }
    try {
        db_.exec("ROLLBACK");
    } catch (const Exception&) {
        // Nothing sensible to do in a destructor; the engine rolls the
        // transaction back when the connection closes.
    }
}

void Trans::commit() {
    if (finished_) {
        throw Exception(QStringLiteral("Transaction alreay finished"), SourcePosition::here());
    }
    db_.exec("COMMIT");
    finished_ = true;
}

void Trans::rollback() {
    if (finished_) {
        throw Exception(QStringLiteral("Transaction alreay finished"), SourcePosition::here());
    }
    // If ROLLBACK throws, finished_ stays false and the destructor tries again unless the engine
    // has already left the transaction.
    db_.exec("ROLLBACK");
    finished_ = true;
}

// --- SqliteAlloc -------------------------------------------------------------

namespace {

// Every block is [size][memory]: the size of the memory part, a multiple of 8,
// in the 8 bytes in front of what the engine gets.
using Header = std::int64_t;
static_assert(sizeof(Header) == 8);

std::int64_t roundUp(std::int64_t bytes) {
    // This rounds up to a multiple of 8: 13 gives 16, 16 gives 16, and 0 gives 0.
    return (bytes + 7) & ~std::int64_t{7};
}

Header* headerOf(void* memory) {
    return static_cast<Header*>(memory) - 1;
}

void* memMalloc(int bytes) {
    if (bytes < 0) {
        return nullptr;
    }
    const std::int64_t size = roundUp(bytes);
    // The block holds the rounded size plus the 8-byte header. A request for 13 bytes allocates 24
    // and records 16, and the engine gets the address 8 bytes past the block start.
    auto* block = static_cast<Header*>(coreAlloc(static_cast<std::size_t>(size) + sizeof(Header)));
    if (block == nullptr) {
        return nullptr;
    }
    *block = size;
    return block + 1;
}

void memFree(void* memory) {
    if (memory != nullptr) {
        // Freeing gives coreFree the header address, which is the pointer coreAlloc returned.
        coreFree(headerOf(memory));
    }
}

void* memRealloc(void* memory, int bytes) {
    if (bytes < 0) {
        return nullptr;
    }
    const std::int64_t size = roundUp(bytes);
    // A null pointer is passed through to coreRealloc as null. Otherwise the header address is
    // used, because that is what coreAlloc returned.
    void* old = memory != nullptr ? headerOf(memory) : nullptr;
    auto* block =
        static_cast<Header*>(coreRealloc(old, static_cast<std::size_t>(size) + sizeof(Header)));
    if (block == nullptr) {
        return nullptr;
    }
    *block = size;
    return block + 1;
}

int memSize(void* memory) {
    // The result is the rounded size stored in the header, so a 13-byte request reports 16.
    return memory != nullptr ? static_cast<int>(*headerOf(memory)) : 0;
}

int memRoundup(int bytes) {
    // The rounding matches memMalloc, so the engine's planned sizes agree with what memSize later
    // reports.
    return static_cast<int>(roundUp(bytes));
}

int memInit(void*) {
    return SQLITE_OK;
}

void memShutdown(void*) {}

// The fields follow the engine's order: malloc, free, realloc, size, roundup, init, shutdown, then
// a null application pointer that no routine reads.
const sqlite3_mem_methods coreMethods = {memMalloc,  memFree, memRealloc,  memSize,
                                         memRoundup, memInit, memShutdown, nullptr};

} // namespace

void SqliteAlloc::install() noexcept {
    sqlite3_config(SQLITE_CONFIG_MALLOC, &coreMethods);
}

const sqlite3_mem_methods& SqliteAlloc::methods() noexcept {
    // This returns the same static table that install registers.
    return coreMethods;
}

} // namespace SQLite
