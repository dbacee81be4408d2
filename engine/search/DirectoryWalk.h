// SPDX-License-Identifier: GPL-3.0-or-later
// The file-system side of file collection: reading one directory, telling
// files from directories, and the input folders a collection skips. Paths are
// absolute and use '/'; nothing here lower-cases or otherwise alters a name.
#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>

#include <functional>
#include <vector>

namespace DirectoryWalk {

// What a path is, seen through a symbolic link to a file but never through
// one to a directory (the walk does not descend into those).
enum class Kind {
    Missing,       // does not exist (a dangling link included)
    File,          // a regular file, a link to one, or an entry that cannot be looked at
    Directory,     // a real directory
    LinkDirectory, // a symbolic link to a directory
    Other,         // fifo, socket, device: never handed to a decoder
};

struct Entry {
    QString path;
    Kind kind = Kind::Missing;
};

// Identity of a directory on disk, to notice a walk that comes back to one of
// its own ancestors (bind mounts can do that without any symbolic link).
struct DirId {
    dev_t device = 0;
    ino_t inode = 0;
    friend bool operator==(const DirId&, const DirId&) = default;
};

// The kind of a path given by a person. An input path that is a link to a
// directory counts as a Directory: the person chose it.
Kind inputKind(const QString& path);

// Appends '/' unless the path already ends with one.
QString withSlash(const QString& directory);

// Absolute, without repeated or trailing '/' ("/" stays "/"), so that the same
// folder typed two ways is one folder. Relative paths are taken from the
// current directory.
QString cleanInputPath(const QString& path);

// How reading a directory went.
struct ReadOutcome {
    bool opened = false; // false: nothing was listed
    int error = 0;       // the system's error (errno) that stopped it, or 0
};

// Every entry of directory (ending with '/') other than "." and "..", hidden
// ones included, in the order the file system lists them, each prefixed with
// the directory. Names that are not UTF-8 keep their bytes (PathBytes.h), so
// such files and folders are reached like any other. The directory itself is
// opened without following a final symbolic link unless followLink. A
// directory that cannot be opened yields nothing; one whose listing fails
// part way yields what was listed, with the error. id receives the
// directory's identity when it could be opened. Stops early, returning what
// it has and no error, once stop() answers true.
ReadOutcome readDirectory(const QString& directory, bool followLink, std::vector<Entry>& out,
                          DirId* id, const std::function<bool()>& stop);

// Whether an input folder is a trash directory (home trash, <mount>/.Trash,
// <mount>/.Trash-<uid>) or lost+found at a mount root; such folders are not
// collected. homeTrash is the home trash path (see homeTrashPath).
bool isSkippedInputFolder(const QString& cleanPath, const QString& homeTrash);

// $XDG_DATA_HOME/Trash, or ~/.local/share/Trash.
QString homeTrashPath();

// True when the directory is the root of a mounted file system: "/", or its
// device differs from its parent's.
bool isMountRoot(const QString& cleanPath);

} // namespace DirectoryWalk
