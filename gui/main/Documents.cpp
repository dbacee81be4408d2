// SPDX-License-Identifier: GPL-3.0-or-later
#include "Documents.h"

#include <QDir>
#include <QFileInfo>

namespace Documents {

namespace {

// True when `path` is `folder` itself or lies below it. `folder` is cleaned here but `path` must
// already be clean. Matching on the folder plus "/" keeps "/build2" from counting as inside
// "/build".
bool inside(const QString& path, const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    return path == clean || path.startsWith(clean + u'/');
}

} // namespace

QStringList folders(const QString& programDirectory) {
    const QString program = QDir::cleanPath(programDirectory);
    // The installed folder comes first: a program in "/usr/bin" gives "/usr/share/doc/dorvane".
    QStringList result{QDir::cleanPath(program + QStringLiteral("/../share/doc/dorvane"))};
    // A build tree's programs have no installed documents beside them; the
    // sources hold the same files.
    if (inside(program, QStringLiteral(DORVANE_BINARY_DIR))) {
        const QString source = QStringLiteral(DORVANE_SOURCE_DIR);
        // After the installed folder, the source tree's "docs/user" is searched, then the source
        // root itself.
        result << source + QStringLiteral("/docs/user") << source;
    }
    return result;
}

QString find(const QString& name, const QString& programDirectory) {
    const QStringList candidates = folders(programDirectory);
    for (const QString& folder : candidates) {
        const QFileInfo file(folder + u'/' + name);
        // isFile skips a folder that has the same name; the first folder holding the file wins.
        if (file.isFile()) {
            return file.absoluteFilePath();
        }
    }
    // An empty QString tells the caller that no folder holds the document.
    return {};
}

} // namespace Documents
