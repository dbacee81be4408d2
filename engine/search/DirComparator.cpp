// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/DirComparator.h"

#include "Threads/Exceptions.h"
#include "defines/Paths.h"

namespace DirComparator {

void Normal::assignKey(TMatrix& entry) {
    entry.dirKey = 0;
}

// try_emplace stores the directory with nextKey_ only when it is new; a known directory returns
// its stored key and leaves nextKey_ alone. So "/a/x", "/b/y", "/a/z" get the keys 0, 1, 0.
void InEx::assignKey(TMatrix& entry) {
    // File names are case-sensitive here: "/p/A" and "/p/a" are two folders.
    const auto [where, added] = keys_.try_emplace(dirOf(entry.path()), nextKey_);
    if (added) {
        ++nextKey_;
    }
    entry.dirKey = where->second;
}

void List::addFolder(const QString& path) {
    keys_[path] = nextKey_++;
}

bool List::contains(const QString& folder, const QString& directory) {
    QStringView base(folder);
    if (base.endsWith(u'/')) {
        base.chop(1);
    }
    if (!directory.startsWith(base)) {
        return false;
    }
    // The prefix test alone would let "/pics" hold "/pics2". The next unit of directory must
    // therefore be '/' or the end. For "/", the chop leaves an empty base, which then holds every
    // directory that starts with '/'.
    return directory.size() == base.size() || directory.at(base.size()) == u'/';
}

void List::assignKey(TMatrix& entry) {
    const QString fileName = entry.path();
    const QString directory = dirOf(fileName);
    // Each entry scans the registered folders from the start, and the first folder that holds its
    // directory gives the key.
    for (const auto& [folder, key] : keys_) {
        if (contains(folder, directory)) {
            entry.dirKey = key;
            return;
        }
    }
    throw Threads::Exception(QStringLiteral("did not find ") + directory + u'\n' + fileName,
                             QString(), SourcePosition::here());
}

} // namespace DirComparator
