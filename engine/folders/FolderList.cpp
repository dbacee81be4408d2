// SPDX-License-Identifier: GPL-3.0-or-later
#include "folders/FolderList.h"

#include "folders/FolderNesting.h"

#include <QSet>

#include <algorithm>

namespace Folders {

// "/Pics" and "/pics" tie ignoring case, so exact order puts "/Pics" first; "/pics" comes before
// "/pics/2009" as the shorter prefix.
bool displayLess(const QString& a, const QString& b) {
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

TFolderList::Change TFolderList::add(const QStringList& folders) {
    using Set = TUniqueList<std::monostate>;
    Set::Entries entries;
    entries.reserve(static_cast<std::size_t>(folders.size()));
    for (const QString& folder : folders) {
        if (!folder.isEmpty()) {
            entries.emplace_back(folder, std::monostate{});
        }
    }
    Change change;
    // An empty result means no folder was new: the list stays as it was and change stays empty.
    const std::optional<Set::Entries> fresh = set_.addNew(entries);
    if (!fresh) {
        return change;
    }
    // Taken in the order given, before sorting, and kept even when that folder is dropped below as
    // nested.
    change.firstNew = fresh->front().first;

    const QStringList before = folders_;
    for (const Set::Entry& entry : *fresh) {
        folders_.append(entry.first);
    }
    std::sort(folders_.begin(), folders_.end(), displayLess);

    // Example: listed "/a/b", add "/a": nested is "/a/b", which leaves set and list; added is
    // "/a", removed is "/a/b". A new folder inside a listed one appears in neither.
    const QStringList nested = foldersInsideOthers(folders_);
    const QSet<QString> gone(nested.begin(), nested.end());
    for (const QString& folder : nested) {
        set_.remove(folder);
    }
    folders_.removeIf([&gone](const QString& folder) { return gone.contains(folder); });

    const QSet<QString> old(before.begin(), before.end());
    for (const QString& folder : std::as_const(folders_)) {
        if (!old.contains(folder)) {
            change.added.append(folder);
        }
    }
    for (const QString& folder : std::as_const(before)) {
        if (gone.contains(folder)) {
            change.removed.append(folder);
        }
    }
    return change;
}

bool TFolderList::remove(const QString& folder) {
    if (!set_.remove(folder)) {
        return false;
    }
    folders_.removeOne(folder);
    return true;
}

void TFolderList::clear() {
    set_.clear();
    folders_.clear();
}

} // namespace Folders
