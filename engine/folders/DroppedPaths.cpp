// SPDX-License-Identifier: GPL-3.0-or-later
#include "folders/DroppedPaths.h"

#include <algorithm>

namespace Folders {

namespace {

bool isLocal(const QUrl& url) {
    if (!url.isLocalFile()) {
        return false;
    }
    const QString host = url.host();
    return host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

} // namespace

QStringList localPathsOf(const QList<QUrl>& urls) {
    QStringList paths;
    for (const QUrl& url : urls) {
        if (isLocal(url)) {
            // A "localhost" host would otherwise stay in front of the path.
            const QString path = url.adjusted(QUrl::RemoveAuthority).toLocalFile();
            if (!path.isEmpty()) {
                paths.append(path);
            }
        }
    }
    return paths;
}

bool hasLocalPath(const QList<QUrl>& urls) {
    // Skips the empty-path test of localPathsOf, so it may accept a drop from which no path is
    // taken.
    return std::any_of(urls.begin(), urls.end(), isLocal);
}

} // namespace Folders
