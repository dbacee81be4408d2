// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/DirectoryWalk.h"

#include "defines/Paths.h"
#include "model/PathBytes.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace DirectoryWalk {

namespace {

// Used only after a link has been followed, so a directory target becomes LinkDirectory and the
// walk does not descend into it.
Kind kindOfFollowed(const struct stat& status) {
    if (S_ISDIR(status.st_mode)) {
        return Kind::LinkDirectory;
    }
    return S_ISREG(status.st_mode) ? Kind::File : Kind::Other;
}

Kind kindOfPlain(const struct stat& status) {
    if (S_ISDIR(status.st_mode)) {
        return Kind::Directory;
    }
    return S_ISREG(status.st_mode) ? Kind::File : Kind::Other;
}

// A link's kind is its target's; a dangling link is missing. An entry the
// directory lists but that cannot be looked at (a folder that may be listed
// but not entered, a file gone since) counts as a file, so that the filling
// stage names it with its reason instead of the walk dropping it unseen.
Kind kindAt(int directoryFd, const char* name) {
    struct stat status {};
    if (::fstatat(directoryFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return Kind::File;
    }
    if (!S_ISLNK(status.st_mode)) {
        return kindOfPlain(status);
    }
    // This call follows the link and overwrites status. ENOENT, ENOTDIR and ELOOP mean the target
    // or a step to it does not exist or loops back, so the link counts as missing. Any other
    // error, such as EACCES, keeps the entry as a file.
    if (::fstatat(directoryFd, name, &status, 0) != 0) {
        const bool dangling = errno == ENOENT || errno == ENOTDIR || errno == ELOOP;
        return dangling ? Kind::Missing : Kind::File;
    }
    return kindOfFollowed(status);
}

// closedir also closes the descriptor that fdopendir took over, so the handle alone owns fd once
// it is made.
struct DirCloser {
    void operator()(DIR* directory) const noexcept { ::closedir(directory); }
};

} // namespace

// stat follows links, so an input that is a link to a directory comes back as Directory.
Kind inputKind(const QString& path) {
    if (path.isEmpty()) {
        return Kind::Missing;
    }
    struct stat status {};
    if (::stat(PathBytes::encode(path).constData(), &status) != 0) {
        return Kind::Missing;
    }
    return kindOfPlain(status);
}

QString withSlash(const QString& directory) {
    return directory.endsWith(u'/') ? directory : directory + u'/';
}

// With the current directory "/home/u", "a//b/" becomes "/home/u/a/b" and "//" becomes "/". "."
// and ".." parts are kept as written.
QString cleanInputPath(const QString& path) {
    if (path.isEmpty()) {
        return path;
    }
    const QString absolute = path.startsWith(u'/') ? path : QDir::currentPath() + u'/' + path;
    QString clean;
    clean.reserve(absolute.size());
    for (const QChar character : absolute) {
        if (character == u'/' && clean.endsWith(u'/')) {
            continue;
        }
        clean.append(character);
    }
    if (clean.size() > 1 && clean.endsWith(u'/')) {
        clean.chop(1);
    }
    return clean;
}

ReadOutcome readDirectory(const QString& directory, bool followLink, std::vector<Entry>& out,
                          DirId* id, const std::function<bool()>& stop) {
    // O_DIRECTORY makes open fail on anything but a directory, and O_NOFOLLOW makes it fail on a
    // final symbolic link.
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    const int fd = ::open(PathBytes::encode(directory).constData(), flags);
    if (fd < 0) {
        return {false, errno};
    }
    std::unique_ptr<DIR, DirCloser> handle(::fdopendir(fd));
    if (!handle) {
        // When fdopendir fails it has not taken fd, so fd is closed here. errno is saved first
        // because close may change it.
        const int error = errno;
        ::close(fd);
        return {false, error};
    }
    // When fstat fails, *id keeps whatever it held.
    if (id) {
        struct stat status {};
        if (::fstat(fd, &status) == 0) {
            *id = DirId{status.st_dev, status.st_ino};
        }
    }
    const QString prefix = withSlash(directory);
    for (;;) {
        // readdir answers null both at the end and on failure. Clearing errno first lets a
        // non-zero errno tell a failed listing from a finished one.
        errno = 0;
        const dirent* entry = ::readdir(handle.get());
        if (entry == nullptr) {
            return {true, errno};
        }
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
            continue;
        }
        Kind kind = Kind::Other;
        // d_type spares a stat for most entries. Links and file systems that leave the type
        // unknown are looked up relative to fd. Fifos, sockets and devices stay Other.
        switch (entry->d_type) {
        case DT_REG:
            kind = Kind::File;
            break;
        case DT_DIR:
            kind = Kind::Directory;
            break;
        case DT_LNK:
        case DT_UNKNOWN:
            kind = kindAt(fd, name);
            break;
        default:
            break;
        }
        out.push_back(Entry{prefix + PathBytes::decode(QByteArray(name)), kind});
        // stop is asked after an entry is appended, so an early stop keeps that entry.
        if (stop && stop()) {
            return {true, 0};
        }
    }
}

QString homeTrashPath() {
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // An unset, empty or relative XDG_DATA_HOME falls back to ~/.local/share.
    if (!dataHome.startsWith(u'/')) {
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    }
    return cleanInputPath(dataHome + QStringLiteral("/Trash"));
}

bool isMountRoot(const QString& cleanPath) {
    if (cleanPath == QStringLiteral("/")) {
        return true;
    }
    QString parent = dirOf(cleanPath);
    // A parent that comes back empty is taken as "/".
    if (parent.isEmpty()) {
        parent = QStringLiteral("/");
    }
    struct stat self {};
    struct stat above {};
    if (::stat(PathBytes::encode(cleanPath).constData(), &self) != 0 ||
        ::stat(PathBytes::encode(parent).constData(), &above) != 0) {
        return false;
    }
    return self.st_dev != above.st_dev;
}

bool isSkippedInputFolder(const QString& cleanPath, const QString& homeTrash) {
    if (cleanPath == homeTrash) {
        return true;
    }
    // The same trash reached through a link or a different spelling.
    const QString real = QFileInfo(cleanPath).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, so two missing paths never count
    // as the same trash.
    if (!real.isEmpty() && real == QFileInfo(homeTrash).canonicalFilePath()) {
        return true;
    }
    const QString name = nameOf(cleanPath);
    bool trashName = name == QStringLiteral(".Trash");
    // The name must be ".Trash-" followed by at least one unit, all of them digits. ".Trash-1000"
    // counts; ".Trash-" and ".Trash-1a" do not.
    if (name.startsWith(QStringLiteral(".Trash-")) && name.size() > 7) {
        trashName = true;
        for (qsizetype i = 7; i < name.size(); ++i) {
            trashName = trashName && name.at(i) >= u'0' && name.at(i) <= u'9';
        }
    }
    if (!trashName && name != QStringLiteral("lost+found")) {
        return false;
    }
    QString parent = dirOf(cleanPath);
    if (parent.isEmpty()) {
        parent = QStringLiteral("/");
    }
    // Trash and lost+found names only count directly under a mount root. "/mnt/usb/.Trash" is
    // skipped only when "/mnt/usb" is one.
    return isMountRoot(parent);
}

} // namespace DirectoryWalk
