// SPDX-License-Identifier: GPL-3.0-or-later
#include "cache/DataDirectory.h"

#include "Threads/Exceptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <utility>
#include <vector>

namespace DataDirectory {

namespace {

// An XDG base directory: the variable when it holds an absolute path, else
// the fallback below $HOME; empty when neither is usable.
QString xdgFolder(const char* variable, const QString& belowHome) {
    // An unset, empty or relative variable falls through to the HOME fallback; for example, a
    // relative XDG_DATA_HOME leads to $HOME/.local/share.
    const QString value = qEnvironmentVariable(variable);
    if (!value.isEmpty() && QDir::isAbsolutePath(value)) {
        return QDir::cleanPath(value);
    }
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty() && QDir::isAbsolutePath(home)) {
        return QDir::cleanPath(home + QLatin1Char('/') + belowHome);
    }
    return {};
}

QString existingFolder(const QString& path) {
    return QFileInfo(path).isDir() ? path : QString();
}

QString executableFolder() {
    if (QCoreApplication::instance() != nullptr) {
        return QCoreApplication::applicationDirPath();
    }
    // Used when no QCoreApplication exists: the folder of the target of the /proc/self/exe link.
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

QString inFolder(const QString& folder, const QString& name) {
    // cleanPath removes doubled and trailing separators, for example "/opt/app/" and "x" give
    // "/opt/app/x".
    return QDir::cleanPath(folder + QLatin1Char('/') + name);
}

bool isPresent(const QString& path) {
    const QFileInfo info(path);
    // exists() follows symbolic links, so a dangling link is reported as present through isSymLink
    // and can still be deleted.
    return info.exists() || info.isSymLink();
}

// A data directory this program registered: absolute, clean, named Dorvane.
bool isRegisteredKind(const QString& path) {
    // "/home/ann/.local/share/Dorvane" passes. "/home/ann", "Dorvane" and "/x/../Dorvane" fail:
    // the first on its name, the second as relative, the third as not clean.
    return QDir::isAbsolutePath(path) && QDir::cleanPath(path) == path && path != u"/" &&
           QFileInfo(path).fileName() == FolderName;
}

bool isInside(const QString& path, const QString& folder) {
    // The slash keeps "/a/Dorvane2" out of "/a/Dorvane"; a path is never counted as inside itself.
    return path.startsWith(folder + QLatin1Char('/'));
}

// What the program itself keeps in its data directory.
const QString keptFiles[] = {
    QStringLiteral("Cache"),
    QStringLiteral("dv.except.log"),
    QStringLiteral("dorvane.ini"),
    QStringLiteral("dorvane.local"),
    QStringLiteral("Cache.db"),
    QStringLiteral("Cache.db-wal"),
    QStringLiteral("Cache.db-shm"),
    QStringLiteral("Cache.db-journal"),
    QStringLiteral("Cache.db.bak"),
    QStringLiteral("Cache.db.bak-wal"),
    QStringLiteral("Cache.db.bak-shm"),
    QStringLiteral("Cache.db.bak-journal"),
};

} // namespace

Environment Environment::system(const QString& overrideDir) {
    Environment environment;
    environment.executableDir = executableFolder();
    environment.localAppData = xdgFolder("XDG_DATA_HOME", QStringLiteral(".local/share"));
    environment.roamingAppData = xdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config"));
    // The common folders are kept only when they exist, so listFileOf skips missing ones.
    environment.commonAppData = existingFolder(QStringLiteral("/var/lib"));
    environment.commonDocuments = existingFolder(QStringLiteral("/usr/local/share"));
    environment.overrideDir = overrideDir;
    return environment;
}

Choice choose(const Environment& environment) {
    if (!environment.overrideDir.isEmpty()) {
        // A relative override is resolved against the current directory.
        return {QDir::cleanPath(QDir(environment.overrideDir).absolutePath()), false, {}};
    }
    const QFileInfo marker(inFolder(environment.executableDir, PortableMarker));
    // A directory named like the marker does not make the program portable.
    if (marker.exists() && !marker.isDir()) {
        return {QDir::cleanPath(environment.executableDir), true, {}};
    }
    const QString base =
        !environment.localAppData.isEmpty() ? environment.localAppData : environment.roamingAppData;
    // Neither XDG folder is usable, so the executable's folder is used, and it is not registered.
    if (base.isEmpty()) {
        return {QDir::cleanPath(environment.executableDir), false, {}};
    }
    // Only this case carries a list file, so only it is registered by selectDataDirectory.
    return {inFolder(base, FolderName), false, listFileOf(environment)};
}

QString listFileOf(const Environment& environment) {
    for (const QString* folder :
         {&environment.commonAppData, &environment.commonDocuments, &environment.roamingAppData}) {
        if (!folder->isEmpty()) {
            return inFolder(*folder, ListFileName);
        }
    }
    return {};
}

QStringList readList(const QString& listFile) {
    QFile file(listFile);
    if (listFile.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return {};
    }
    // A trailing newline leaves an empty last entry, which removeAll drops.
    QStringList entries = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    entries.removeAll(QString());
    entries.sort();
    entries.removeDuplicates();
    return entries;
}

bool registerDirectory(const QString& listFile, const QString& directory) {
    QStringList entries = readList(listFile);
    // before is built from the sorted, deduplicated list, so a file that differs only in order or
    // duplicates is not rewritten.
    const QString before = entries.join(QLatin1Char('\n'));
    if (!entries.contains(directory)) {
        entries.append(directory);
        entries.sort();
    }
    const QString after = entries.join(QLatin1Char('\n'));
    // Example: a file with "b", "a", "a" gives [a, b]; registering "a" changes nothing and returns
    // false.
    if (after == before) {
        return false;
    }
    // Written whole or not at all: a failed write leaves the old list.
    QSaveFile file(listFile);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        return false;
    }
    // The list is written with a closing newline, one directory per line.
    file.write((after + QLatin1Char('\n')).toUtf8());
    return file.commit();
}

Choice selectDataDirectory(const Environment& environment) {
    const Choice choice = choose(environment);
    QDir().mkpath(choice.directory); // a failure shows when entering it
    // Entering the directory is the check that the earlier mkpath worked.
    if (!QDir::setCurrent(choice.directory)) {
        throw Threads::Exception(QStringLiteral("Cannot create/change to Data Folder: ") +
                                     choice.directory,
                                 QString(), SourcePosition::here());
    }
    // Registered only after the directory was entered, so only a usable directory is listed.
    if (!choice.listFile.isEmpty()) {
        registerDirectory(choice.listFile, choice.directory);
    }
    return choice;
}

bool wantsUninstall(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        if (argument.compare(u"--uninstall", Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QStringList uninstallTargets(const Environment& environment, const QString& dataDirectory) {
    QStringList targets;
    QStringList directories;
    const auto add = [&](const QString& path) {
        // A path inside a directory that is already listed is skipped, because deleting that
        // directory takes it along.
        for (const QString& directory : std::as_const(directories)) {
            if (isInside(path, directory)) {
                return;
            }
        }
        if (isPresent(path) && !targets.contains(path)) {
            targets.append(path);
        }
    };

    const QString listFile = listFileOf(environment);
    if (!listFile.isEmpty()) {
        for (const QString& directory : readList(listFile)) {
            if (isRegisteredKind(directory)) {
                add(directory);
                // Appended after add, so a registered directory nested in an earlier one is
                // skipped, while later entries are checked against it.
                directories.append(directory);
            }
        }
        add(listFile);
    }
    // When the data directory is itself a registered directory, its kept files lie inside it and
    // are not listed a second time.
    const QString folder =
        QDir::cleanPath(dataDirectory.isEmpty() ? QDir::currentPath() : dataDirectory);
    for (const QString& name : keptFiles) {
        add(inFolder(folder, name));
    }
    // Later backups of a damaged cache are numbered; in number order.
    static const QRegularExpression numbered(
        QStringLiteral("^Cache\\.db\\.bak\\.([0-9]+)(-wal|-shm|-journal)?$"));
    std::vector<std::pair<qulonglong, QString>> backups;
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch match = numbered.match(name);
        if (match.hasMatch()) {
            // A number too large for qulonglong converts to 0, so that backup sorts first.
            backups.emplace_back(match.captured(1).toULongLong(), name);
        }
    }
    // The pairs sort by number, then by name: .bak.2 comes before .bak.10, and Cache.db.bak.2
    // comes before its -journal, -shm and -wal files.
    std::sort(backups.begin(), backups.end());
    for (const auto& backup : backups) {
        add(inFolder(folder, backup.second));
    }
    return targets;
}

void uninstallCleanup(const DeleteFunction& remove, const Environment& environment,
                      const QString& dataDirectory) {
    const QStringList targets = uninstallTargets(environment, dataDirectory);
    // remove is not called at all when nothing is present.
    if (!targets.isEmpty()) {
        remove(targets);
    }
}

} // namespace DataDirectory
