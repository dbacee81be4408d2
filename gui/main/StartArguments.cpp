// SPDX-License-Identifier: GPL-3.0-or-later
#include "StartArguments.h"

#include "cache/DataDirectory.h"

#include <QDir>
#include <QUrl>

StartArguments parseStartArguments(const QStringList& arguments, const QString& workingDirectory) {
    StartArguments result;
    // The uninstall flag is read from the whole list; the loop below still collects folders, so
    // both can be set at once.
    result.uninstall = DataDirectory::wantsUninstall(arguments);
    const QDir base(workingDirectory);
    for (const QString& argument : arguments) {
        // Options such as "--uninstall" start with a dash and are skipped here like any other
        // option.
        if (argument.isEmpty() || argument.startsWith(u'-')) {
            continue;
        }
        QString path = argument;
        // Addresses: local ones by their path, the others are no folders.
        if (argument.contains(QLatin1String("://"))) {
            const QUrl url(argument);
            if (!url.isLocalFile()) {
                continue;
            }
            path = url.toLocalFile();
        }
        // absoluteFilePath keeps an absolute path and joins a relative one to the start directory;
        // cleanPath then folds "." and "..", e.g. "pics/../a" started in "/home/u" gives
        // "/home/u/a".
        result.folders << QDir::cleanPath(base.absoluteFilePath(path));
    }
    return result;
}
