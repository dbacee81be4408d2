// SPDX-License-Identifier: GPL-3.0-or-later
#include "cache/LockProbe.h"

#include <dorvane/core_sqlite.h>

#include <QFile>

namespace Datastore {

namespace {

// The connection of one probe, closed on every path.
class ProbeConnection {
public:
    // Read-write without SQLITE_OPEN_CREATE, so a missing file fails to open instead of being
    // created empty.
    explicit ProbeConnection(const QByteArray& path) {
        opened_ = sqlite3_open_v2(path.constData(), &handle_, SQLITE_OPEN_READWRITE, nullptr) ==
                  SQLITE_OK;
    }
    // Closed even when opening failed, because sqlite3_open_v2 can still return a handle then;
    // closing a null handle does nothing.
    ~ProbeConnection() { sqlite3_close(handle_); }
    ProbeConnection(const ProbeConnection&) = delete;
    ProbeConnection& operator=(const ProbeConnection&) = delete;

    bool opened() const noexcept { return opened_; }
    sqlite3* handle() const noexcept { return handle_; }

private:
    sqlite3* handle_ = nullptr;
    bool opened_ = false;
};

} // namespace

// BEGIN IMMEDIATE takes the write lock, retrying for up to waitMs through the busy timeout. Only
// SQLITE_BUSY counts as locked; any other error counts as free. A successful, empty transaction is
// rolled back at once.
bool lockedByAnotherProgram(const QString& fileName, int waitMs) {
    const ProbeConnection connection(QFile::encodeName(fileName));
    if (!connection.opened()) {
        return false;
    }
    sqlite3_busy_timeout(connection.handle(), waitMs);
    const int begun =
        sqlite3_exec(connection.handle(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (begun == SQLITE_OK) {
        sqlite3_exec(connection.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return begun == SQLITE_BUSY;
}

} // namespace Datastore
