// SPDX-License-Identifier: GPL-3.0-or-later
#include "Files/FileOps.h"

#include "defines/Paths.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcFiles, "dorvane.files")

namespace FileOps {

EFileOperation::EFileOperation(const QString& message, const QString& reason, int errorCode,
                               SourcePosition where)
    : Threads::Exception(message, reason, where), errorCode_(errorCode) {}

std::unique_ptr<Threads::Exception> EFileOperation::clone() const {
    return std::make_unique<EFileOperation>(*this);
}

void EFileOperation::raise() const {
    throw *this;
}

namespace {

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

QString systemText(int code) {
    return QString::fromStdString(std::system_category().message(code));
}

bool sameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The paths of a list as the operation uses them: empty ones dropped, the
// others made absolute against the current directory (not cleaned: ".." is
// left to the system, which knows about links).
FileList absolutePaths(const FileList& list) {
    FileList paths;
    for (const QString& path : list) {
        if (path.isEmpty()) {
            continue;
        }
        paths.append(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
    }
    if (!list.isEmpty() && paths.isEmpty()) {
        throw EFileOperation(QStringLiteral("All file names empty!"), QString(), 0);
    }
    return paths;
}

// A file descriptor closed on every exit.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) noexcept : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const noexcept { return fd_; }
    bool valid() const noexcept { return fd_ >= 0; }
    // Closes now and reports the result: a late write error shows up here.
    int close() noexcept {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd);
    }

private:
    int fd_;
};

// Removes a temporary file unless it was put in place.
class TemporaryName {
public:
    explicit TemporaryName(QByteArray path) : path_(std::move(path)) {}
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;
    ~TemporaryName() {
        if (!path_.isEmpty()) {
            const int saved = errno;
            ::unlink(path_.constData());
            errno = saved;
        }
    }
    const QByteArray& path() const noexcept { return path_; }
    void placed() noexcept { path_.clear(); }

private:
    QByteArray path_;
};

// target itself for n == 1, else "<name> (n).<ext>" beside it.
QString numberedName(const QString& target, int n) {
    if (n == 1) {
        return target;
    }
    const QString folder = dirOf(target);
    const QString name = nameOf(target);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    const QString extension = dot > 0 ? name.mid(dot) : QString();
    return folder + u'/' + stem + QStringLiteral(" (%1)").arg(n) + extension;
}

// rename without replacing: fails with EEXIST when to exists.
int renameNoReplace(const Syscalls& syscalls, const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
        return 0;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return -1;
    }
    // The file system cannot refuse to replace; check first. Another program
    // creating the same name in between is the only way to lose the race.
    struct stat existing {};
    if (::lstat(to, &existing) == 0) {
        errno = EEXIST;
        return -1;
    }
    return syscalls.rename(from, to);
}

// Puts from at target: replacing it, or at the first free numbered name.
// Returns 0, or -1 with errno set; placedAt gets the name used.
int placeAt(const Syscalls& syscalls, const QByteArray& from, const QString& target, bool replace,
            QString* placedAt) {
    if (replace) {
        *placedAt = target;
        return syscalls.rename(from.constData(), native(target).constData());
    }
    for (int n = 1; n < 10000; ++n) {
        *placedAt = numberedName(target, n);
        if (renameNoReplace(syscalls, from.constData(), native(*placedAt).constData()) == 0) {
            return 0;
        }
        if (errno != EEXIST) {
            return -1;
        }
    }
    errno = EEXIST;
    return -1;
}

// Copies in to out from the current positions to the end. Returns 0 or an
// errno value.
int copyContents(int in, int out) {
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        if (got == 0) {
            return 0;
        }
        ssize_t done = 0;
        while (done < got) {
            const ssize_t put = ::write(out, buffer.data() + done, static_cast<size_t>(got - done));
            if (put < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return errno;
            }
            done += put;
        }
    }
}

// True for the "files" folder of a freedesktop.org trash: the home trash
// ($XDG_DATA_HOME/Trash), or one at the top of a file system
// ($topdir/.Trash/$uid or $topdir/.Trash-$uid).
bool isTrashFolder(const QString& folder) {
    if (nameOf(folder) != u"files") {
        return false;
    }
    const QString trash = dirOf(folder);
    const QString uid = QString::number(::getuid());
    const QString home =
        QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                        QStringLiteral("/Trash"));
    return trash == home || nameOf(trash) == QStringLiteral(".Trash-") + uid ||
           (nameOf(trash) == uid && nameOf(dirOf(trash)) == QStringLiteral(".Trash"));
}

} // namespace

Syscalls Syscalls::system() {
    Syscalls calls;
    calls.rename = [](const char* from, const char* to) { return ::rename(from, to); };
    calls.fsync = [](int fd) { return ::fsync(fd); };
    calls.moveToTrash = [](const QString& path, QString* inTrash, QString* errorText) {
        QFile file(path);
        const bool moved = file.moveToTrash();
        if (moved) {
            *inTrash = file.fileName();
        } else {
            *errorText = file.errorString();
        }
        return moved;
    };
    return calls;
}

FileOp::FileOp(const FileList& sources, const FileList& targets, Kind kind, bool noConfirmation,
               Syscalls syscalls)
    : Threads::Thread(QStringLiteral("FileOperation"), 0), sources_(absolutePaths(sources)),
      targets_(absolutePaths(targets)), kind_(kind), noConfirmation_(noConfirmation),
      syscalls_(std::move(syscalls)) {}

int FileOp::fail(int code, const QString& reason) {
    result_ = code != 0 ? code : EIO;
    reason_ = reason; // reported once, by the caller's exception
    return result_;
}

std::int32_t FileOp::execute(void*) {
    if (sources_.isEmpty()) {
        return fail(EINVAL, QStringLiteral("No file given"));
    }
    if (kind_ == Kind::Delete || kind_ == Kind::Recycle) {
        for (const QString& path : sources_) {
            const int code = kind_ == Kind::Recycle ? recycleOne(path) : removeOne(path);
            if (code != 0) {
                return code;
            }
        }
        return 0;
    }
    if (targets_.size() != sources_.size()) {
        return fail(EINVAL, QStringLiteral("%1 files given for %2 targets")
                                .arg(sources_.size())
                                .arg(targets_.size()));
    }
    for (qsizetype i = 0; i < sources_.size(); ++i) {
        const int code = placeOne(sources_[i], targets_[i]);
        if (code != 0) {
            return code;
        }
    }
    return 0;
}

int FileOp::removeOne(const QString& path) {
    struct stat status {};
    if (::lstat(native(path).constData(), &status) != 0) {
        const int code = errno;
        return fail(code, QStringLiteral("Cannot remove %1: %2").arg(path, systemText(code)));
    }
    if (S_ISDIR(status.st_mode)) {
        return fail(EISDIR, QStringLiteral("Cannot remove %1: it is a folder").arg(path));
    }
    if (::unlink(native(path).constData()) != 0) {
        const int code = errno;
        return fail(code, QStringLiteral("Cannot remove %1: %2").arg(path, systemText(code)));
    }
    return 0;
}

int FileOp::recycleOne(const QString& path) {
    const QByteArray name = native(path);
    struct stat before {};
    if (::lstat(name.constData(), &before) != 0) {
        const int code = errno;
        return fail(code,
                    QStringLiteral("Cannot move %1 to the trash: %2").arg(path, systemText(code)));
    }
    QString reported;
    QString errorText;
    const bool moved = syscalls_.moveToTrash(path, &reported, &errorText);
    const QString inTrash = reported.isEmpty()
                                ? QString()
                                : QDir::cleanPath(QDir::current().absoluteFilePath(reported));

    // Believe the file system, not the report.
    struct stat now {};
    const bool stillHere = ::lstat(name.constData(), &now) == 0 && sameFile(before, now);
    struct stat there {};
    const bool arrived = !inTrash.isEmpty() && ::lstat(native(inTrash).constData(), &there) == 0 &&
                         sameFile(before, there);
    if (moved && !stillHere && arrived && isTrashFolder(dirOf(inTrash))) {
        return 0;
    }
    if (stillHere) {
        const QString why =
            errorText.isEmpty() ? QStringLiteral("the trash did not take it") : errorText;
        return fail(EIO, QStringLiteral("Cannot move %1 to the trash (%2); it stays where it was")
                             .arg(path, why));
    }
    if (arrived) {
        // Moved, but not into a trash: Qt 6.4 does that when it cannot set a
        // trash up (it uses a "files" folder of the current directory). Put
        // the file back where the person left it.
        if (renameNoReplace(syscalls_, native(inTrash).constData(), name.constData()) == 0) {
            // Tidy up what it made there: the information file it wrote for
            // this file, and the two folders if nothing else is in them.
            const QString made = dirOf(dirOf(inTrash));
            ::unlink(native(made + QStringLiteral("/info/") + nameOf(inTrash) +
                            QStringLiteral(".trashinfo"))
                         .constData());
            ::rmdir(native(made + QStringLiteral("/info")).constData());
            ::rmdir(native(made + QStringLiteral("/files")).constData());
            return fail(EIO, QStringLiteral("Cannot move %1 to the trash (no trash folder could "
                                            "be set up); it stays where it was")
                                 .arg(path));
        }
        return fail(EIO,
                    QStringLiteral("%1 was moved to %2 instead of the trash").arg(path, inTrash));
    }
    return fail(EIO, QStringLiteral("%1 left its place but was not found in the trash").arg(path));
}

int FileOp::placeOne(const QString& source, const QString& target) {
    const bool move = kind_ == Kind::Move;
    const bool replace = noConfirmation_;
    const QByteArray from = native(source);
    const QString verb = move ? QStringLiteral("move") : QStringLiteral("copy");
    const auto failWith = [&](int code, const QString& why) {
        return fail(code, QStringLiteral("Cannot %1 %2 to %3: %4").arg(verb, source, target, why));
    };
    // The system's errno, read before anything else can change it.
    const auto failed = [&]() {
        const int code = errno;
        return failWith(code, systemText(code));
    };
    const auto failedKeepingSource = [&](const QString& placed, const QString& what) {
        const int code = errno;
        return failWith(code, QStringLiteral("%1 is written but %2 (%3); the source is kept")
                                  .arg(placed, what, systemText(code)));
    };

    struct stat status {};
    if (::lstat(from.constData(), &status) != 0) {
        return failed();
    }
    if (S_ISDIR(status.st_mode)) {
        return failWith(EISDIR, QStringLiteral("the source is a folder"));
    }
    if (replace) {
        struct stat existing {};
        if (::lstat(native(target).constData(), &existing) == 0) {
            if (S_ISDIR(existing.st_mode)) {
                return failWith(EISDIR, QStringLiteral("the target is a folder"));
            }
            if (sameFile(status, existing)) {
                if (QDir::cleanPath(source) == QDir::cleanPath(target)) {
                    return failWith(EINVAL, QStringLiteral("source and target are the same file"));
                }
                // Two names of one file (hard links): the target holds the
                // contents already; rename would do nothing and keep both.
                if (move && ::unlink(from.constData()) != 0) {
                    return failed();
                }
                return 0;
            }
        }
        // A link whose file is the target: moving the link over the target
        // would leave a link to itself and lose the contents.
        struct stat resolved {};
        struct stat targetResolved {};
        if (S_ISLNK(status.st_mode) && ::stat(from.constData(), &resolved) == 0 &&
            ::stat(native(target).constData(), &targetResolved) == 0 &&
            sameFile(resolved, targetResolved)) {
            if (move && ::unlink(from.constData()) != 0) {
                return failed();
            }
            return 0;
        }
    }

    QString placedAt;
    if (move) {
        if (placeAt(syscalls_, from, target, replace, &placedAt) == 0) {
            return 0;
        }
        if (errno != EXDEV) {
            return failed();
        }
        qCDebug(lcFiles, "%s and %s are on different file systems: copying", qUtf8Printable(source),
                qUtf8Printable(target));
    }

    // Copy beside the target, flush, put in place; only then remove the source.
    if (!S_ISREG(status.st_mode)) {
        return failWith(EXDEV, QStringLiteral("only plain files can be copied"));
    }
    Descriptor in(::open(from.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    if (!in.valid()) {
        return failed();
    }
    struct stat opened {};
    if (::fstat(in.get(), &opened) != 0 || !sameFile(status, opened)) {
        return failWith(EAGAIN, QStringLiteral("the source changed"));
    }

    const QString folder = dirOf(target).isEmpty() ? QStringLiteral("/") : dirOf(target);
    // The target's name (shortened, to stay within the name limit) tells a
    // person what a temporary left by a power cut was for.
    QByteArray pattern = native(folder + QStringLiteral("/.") + nameOf(target).left(64) +
                                QStringLiteral(".dorvane-XXXXXX"));
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        return failed();
    }
    Descriptor out(fd);
    TemporaryName temporary(pattern);

    if (const int code = copyContents(in.get(), out.get()); code != 0) {
        return failWith(code, systemText(code));
    }
    if (::fchmod(out.get(), opened.st_mode & 07777) != 0) {
        return failed();
    }
    // Ownership follows where the system allows it, as a copy by the owner would.
    if (::fchown(out.get(), opened.st_uid, opened.st_gid) != 0) {
        qCDebug(lcFiles, "Ownership of %s not kept: %s", qUtf8Printable(source),
                qUtf8Printable(systemText(errno)));
    }
    // The modification time is part of what the program compares.
    const struct timespec times[2] = {opened.st_atim, opened.st_mtim};
    if (::futimens(out.get(), times) != 0) {
        return failed();
    }
    struct stat after {};
    if (::fstat(in.get(), &after) != 0 || after.st_size != opened.st_size ||
        after.st_mtim.tv_sec != opened.st_mtim.tv_sec ||
        after.st_mtim.tv_nsec != opened.st_mtim.tv_nsec) {
        return failWith(EAGAIN, QStringLiteral("the source changed while it was copied"));
    }
    if (syscalls_.fsync(out.get()) != 0) {
        return failed();
    }
    if (out.close() != 0) {
        return failed();
    }
    if (placeAt(syscalls_, temporary.path(), target, replace, &placedAt) != 0) {
        return failed();
    }
    temporary.placed();

    // The new name must survive a power cut before the source may go.
    Descriptor directory(::open(native(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory.valid()) {
        return failedKeepingSource(placedAt, QStringLiteral("its folder cannot be opened"));
    }
    // Some file systems have nothing to flush for a folder and say so.
    if (syscalls_.fsync(directory.get()) != 0 && errno != EINVAL && errno != ENOTSUP) {
        return failedKeepingSource(placedAt, QStringLiteral("its folder cannot be flushed"));
    }
    if (move && ::unlink(from.constData()) != 0) {
        const int code = errno;
        return failWith(code, QStringLiteral("%1 is written but the source cannot be removed: %2")
                                  .arg(placedAt, systemText(code)));
    }
    return 0;
}

void runFileOp(const FileList& sources, const FileList& targets, Kind kind, bool noConfirmation,
               Syscalls syscalls) {
    FileOp operation(sources, targets, kind, noConfirmation, std::move(syscalls));
    operation.run();
    if (operation.result() != 0) {
        throw EFileOperation(QStringLiteral("Failed to operate"), operation.reason(),
                             operation.result());
    }
}

bool removeFile(const QString& path, bool useRecycleBin, Syscalls syscalls) {
    runFileOp(FileList{path}, FileList{}, useRecycleBin ? Kind::Recycle : Kind::Delete, false,
              std::move(syscalls));
    return true;
}

void moveFileOver(const QString& source, const QString& target, Syscalls syscalls) {
    runFileOp(FileList{source}, FileList{target}, Kind::Move, true, std::move(syscalls));
}

} // namespace FileOps
