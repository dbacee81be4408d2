// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Profiles.h"

#include "defines/NaturalCompare.h"
#include "settings/Settings.h"
#include "settings/SettingsError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace Profiles {

namespace {

// Matched case-sensitively when listing, and appended by pathOf, so "a.INI" is not listed as a
// profile.
const QString Extension = QStringLiteral(".ini");

[[noreturn]] void refuse(const QString& name, const QString& reason) {
    throw ESettings(QStringLiteral("Cannot use \"%1\" as a profile name: %2").arg(name, reason),
                    reason);
}

} // namespace

void checkName(const QString& name) {
    if (name.isEmpty()) {
        refuse(name, QStringLiteral("the name is empty"));
    }
    // A '/' would place the file in another directory.
    if (name.contains(u'/') || name.contains(QChar(u'\0'))) {
        refuse(name, QStringLiteral("a name cannot contain '/' or a NUL character"));
    }
    if (name.startsWith(u'.')) {
        refuse(name, QStringLiteral("a name cannot start with '.'"));
    }
    // The comparison is case-sensitive: only the name that yields exactly Settings::FileName is
    // refused.
    if (name + Extension == Settings::FileName) {
        refuse(name, QStringLiteral("that is the name of the settings file"));
    }
}

QString pathOf(const QString& dataDirectory, const QString& name) {
    checkName(name);
    return dataDirectory + u'/' + name + Extension;
}

QStringList list(const QString& dataDirectory) {
    QStringList names;
    // With QDir::Files and no QDir::Hidden, folders and hidden files are left out.
    const QStringList files = QDir(dataDirectory).entryList(QDir::Files, QDir::NoSort);
    for (const QString& file : files) {
        // The extension is matched exactly, as loading appends ".ini".
        if (file.endsWith(Extension) && file != Settings::FileName) {
            names.append(file.chopped(Extension.size()));
        }
    }
    // Natural order ignoring case puts "p2" before "p10". Names equal ignoring case, such as "a"
    // and "A", are then ordered by plain comparison, so the order never depends on the directory.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int order = naturalCompare(a, b, true);
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

void save(const IniFile& settings, const QString& dataDirectory, const QString& name) {
    settings.saveTo(pathOf(dataDirectory, name));
}

bool load(IniFile& settings, const QString& dataDirectory, const QString& name) {
    const QString path = pathOf(dataDirectory, name);
    const QFileInfo info(path);
    if (!info.exists() || info.isDir()) {
        return false;
    }
    // Reading gives defaults for an unreadable file; for a profile the person
    // chose, keep the current settings and say why instead.
    QFile probe(path);
    // The file is opened before settings is touched, so an unreadable profile throws while the
    // current content stays.
    if (!info.isFile() || !probe.open(QIODevice::ReadOnly)) {
        const QString reason =
            info.isFile() ? probe.errorString() : QStringLiteral("not a regular file");
        throw ESettings(QStringLiteral("Cannot read the profile %1: %2").arg(path, reason), reason);
    }
    const QString own = settings.fileName();
    // The first rename loads the profile's content; the second restores the own name without
    // reloading, so the content stays the profile's and save() writes the settings file.
    settings.rename(path, IniFile::Reload::Yes);
    settings.rename(own, IniFile::Reload::No);
    return true;
}

} // namespace Profiles
