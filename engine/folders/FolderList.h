// SPDX-License-Identifier: GPL-3.0-or-later
// The contents of the folder list: the folder set (each folder once, compared
// exactly) and the listed folders in display order, with no folder inside
// another listed one. The folder box shows what this holds. Not thread-safe.
#pragma once

#include "defines/TUniqueList.h"

#include <QString>
#include <QStringList>

#include <variant>

namespace Folders {

// Display order: ignoring case, exact order breaking ties, so that a parent
// precedes the folders inside it.
bool displayLess(const QString& a, const QString& b);

class TFolderList {
public:
    // What an add did to the listed folders.
    struct Change {
        QString firstNew;    // the first folder that was not in the set, or empty
        QStringList added;   // listed now, not before (display order)
        QStringList removed; // listed before, now inside a new folder
        bool changed() const { return !added.isEmpty() || !removed.isEmpty(); }
    };

    // Adds folders (clean paths: no trailing or doubled '/'): those already
    // in the set are ignored; the new ones are listed; then every listed
    // folder inside another listed folder leaves the list and the set. So a
    // folder below a listed one is never kept, and a parent replaces the
    // listed folders below it.
    Change add(const QStringList& folders);
    // Removes a folder from the list and the set; true when it was listed.
    bool remove(const QString& folder);
    void clear();

    // The listed folders in display order.
    const QStringList& folders() const noexcept { return folders_; }
    bool contains(const QString& folder) const { return set_.contains(folder); }

private:
    TUniqueList<std::monostate> set_;
    QStringList folders_;
};

} // namespace Folders
