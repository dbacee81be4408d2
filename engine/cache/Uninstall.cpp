// SPDX-License-Identifier: GPL-3.0-or-later
#include "cache/Uninstall.h"

#include "Files/FileOps.h"

namespace FileOps {

void uninstall(const DataDirectory::Environment& environment, const QString& dataDirectory) {
    // All targets go to one recycle operation through runFileOp, so nothing is deleted outright;
    // the second file list stays empty.
    DataDirectory::uninstallCleanup(
        [](const QStringList& paths) { runFileOp(paths, FileList{}, Kind::Recycle, true); },
        environment, dataDirectory);
}

} // namespace FileOps
