// SPDX-License-Identifier: GPL-3.0-or-later
#include "folders/FolderNesting.h"

#include <QSet>

namespace Folders {

namespace {

// The folder without trailing '/' ("/" stays "/").
QStringView trimmed(QStringView folder) {
    while (folder.size() > 1 && folder.endsWith(u'/')) {
        folder.chop(1);
    }
    return folder;
}

// The folder one level up, or an empty view at the top ("/" or a relative
// name without '/').
QStringView parentOf(QStringView folder) {
    if (folder == u"/") {
        return {};
    }
    const qsizetype slash = folder.lastIndexOf(u'/');
    if (slash < 0) {
        return {};
    }
    return slash == 0 ? folder.first(1) : folder.first(slash);
}

} // namespace

bool isInsideFolder(QStringView folder, QStringView parent) {
    folder = trimmed(folder);
    parent = trimmed(parent);
    if (parent.isEmpty() || folder.size() <= parent.size() || !folder.startsWith(parent)) {
        return false;
    }
    // The root ends with its separator; every other parent is followed by one.
    return parent.endsWith(u'/') || folder.at(parent.size()) == u'/';
}

QStringList foldersInsideOthers(const QStringList& folders) {
    // Walking up from each folder finds its listed ancestors in a few set
    // lookups, so ten thousand dropped folders cost no pairwise comparison.
    QSet<QStringView> listed;
    listed.reserve(folders.size());
    for (const QString& folder : folders) {
        listed.insert(trimmed(folder));
    }
    QStringList inside;
    for (const QString& folder : folders) {
        for (QStringView up = trimmed(parentOf(trimmed(folder))); !up.isEmpty();
             up = trimmed(parentOf(up))) {
            if (listed.contains(up)) {
                inside.append(folder);
                break;
            }
        }
    }
    return inside;
}

} // namespace Folders
