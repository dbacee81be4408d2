// SPDX-License-Identifier: GPL-3.0-or-later
// The only ways the program changes the person's files: removing one (to the
// freedesktop.org trash, or for good) and moving one over another.
//
// Safety rules
// - A failure is always reported, never passed off as success: every
//   operation checks its outcome and raises EFileOperation when the file did
//   not end where it should.
// - Trash: QFile::moveToTrash, then a check that the file has left its place
//   and is in the "files" folder of a trash (the home trash or the trash at
//   the top of its file system). A file the trash cannot take stays where it
//   was; one moved anywhere else is put back.
// - Permanent removal: unlink(2). Directories are never removed.
// - Move over: rename(2) when source and target share a file system. Across
//   file systems the source is copied to a temporary name beside the target
//   (contents, permission bits, times), flushed (fsync of the file, then of
//   its directory), renamed into place, and only then is the source removed.
//   A failed copy removes its temporary file and leaves source and target as
//   they were. A source changed while it was copied is not removed.
//
// Threading contract: runFileOp, removeFile and moveFileOver are called by one
// thread (normally the main thread). The work runs on a "FileOperation"
// thread that the caller waits for with Threads::Thread::run, which keeps
// dispatching events on the main thread. Only one operation runs per call.
#pragma once

#include "Threads/Exceptions.h"
#include "Threads/Threads.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace FileOps {

// An ordered list of paths.
using FileList = QStringList;

// What an operation does. Any other value copies, like Copy.
enum class Kind : std::int32_t {
    Move = 1,    // sources onto targets
    Delete = 2,  // for good
    Recycle = 3, // to the trash
    Copy = 4,    // sources onto targets, sources kept
};

// "Failed to operate" or "All file names empty!". The inner message tells the
// reason (path and the system's error text); errorCode() is the errno value,
// 0 when there is none.
class EFileOperation : public Threads::Exception {
public:
    EFileOperation(const QString& message, const QString& reason, int errorCode,
                   SourcePosition where = SourcePosition::here());
    int errorCode() const noexcept { return errorCode_; }
    std::unique_ptr<Threads::Exception> clone() const override;
    [[noreturn]] void raise() const override;

private:
    int errorCode_;
};

// The system calls whose failures tests need to provoke. Each returns what
// the system call returns and leaves errno set on failure.
struct Syscalls {
    // rename(2): replaces to when it exists.
    std::function<int(const char* from, const char* to)> rename;
    // fsync(2).
    std::function<int(int fd)> fsync;
    // QFile::moveToTrash: true when the trash took the file; inTrash gets
    // where it went, errorText the reason of a failure.
    std::function<bool(const QString& path, QString* inTrash, QString* errorText)> moveToTrash;

    // The real ones.
    static Syscalls system();
};

// One operation on its own thread, "FileOperation". Empty paths are dropped
// and relative ones made absolute against the current directory when the
// operation is built. Move and Copy pair the n-th source with the n-th
// target; noConfirmation replaces an existing target, otherwise the file
// takes the first free name "<name> (2).<ext>", "(3)", ... beside it.
// Delete and Recycle take no targets. The operation stops at the first
// failure; what was done before it stays done.
class FileOp : public Threads::Thread {
public:
    // Raises EFileOperation "All file names empty!" when a list holds only
    // empty paths.
    FileOp(const FileList& sources, const FileList& targets, Kind kind, bool noConfirmation,
           Syscalls syscalls = Syscalls::system());

    // After run: 0, or the errno value of the failure, with its reason.
    int result() const noexcept { return result_; }
    const QString& reason() const noexcept { return reason_; }

protected:
    std::int32_t execute(void* parameter) override;

private:
    int fail(int code, const QString& reason);
    int placeOne(const QString& source, const QString& target);
    int removeOne(const QString& path);
    int recycleOne(const QString& path);

    const FileList sources_;
    const FileList targets_;
    const Kind kind_;
    const bool noConfirmation_;
    const Syscalls syscalls_;
    int result_ = 0;
    QString reason_;
};

// Builds the operation, runs it and waits for it. A failure raises
// EFileOperation "Failed to operate" with the reason.
void runFileOp(const FileList& sources, const FileList& targets, Kind kind, bool noConfirmation,
               Syscalls syscalls = Syscalls::system());

// Removes path: to the trash when useRecycleBin is true, else for good.
// Returns true; a failure raises EFileOperation "Failed to operate".
bool removeFile(const QString& path, bool useRecycleBin, Syscalls syscalls = Syscalls::system());

// Moves source onto target, replacing target. A failure raises
// EFileOperation "Failed to operate"; source and target are then both as they
// were, except when only removing the source failed after target was safely
// written (the reason says so).
void moveFileOver(const QString& source, const QString& target,
                  Syscalls syscalls = Syscalls::system());

} // namespace FileOps
