// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/UpdateMerge.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace UpdateMerge {

QString pathIn(const QString& programDirectory) {
    return programDirectory + u'/' + FileName;
}

bool merge(Settings& settings, const QString& updateFile) {
    const QFileInfo info(updateFile);
    // Only a regular file: a folder is no update, a pipe could block.
    if (!info.isFile()) {
        return false;
    }
    const std::int64_t modified = info.lastModified().toSecsSinceEpoch();
    if (settings.updateStamp() >= modified) {
        return false;
    }
    // An unreadable file is left for later: stamping it now would skip it
    // for good once it can be read, as its time does not change.
    if (QFile probe(updateFile); !probe.open(QIODevice::ReadOnly)) {
        return false;
    }

    const IniFile update(updateFile);
    IniFile& file = settings.file();
    bool changed = false;
    const QStringList sections = update.sections();
    for (const QString& section : sections) {
        const QStringList keys = update.keys(section);
        for (const QString& key : keys) {
            const QString value = update.readString(section, key);
            if (value != file.readString(section, key)) {
                file.writeString(section, key, value);
                changed = true;
            }
        }
    }
    settings.setUpdateStamp(std::max<std::int64_t>(QDateTime::currentSecsSinceEpoch(), modified));
    settings.save();
    return changed;
}

} // namespace UpdateMerge
