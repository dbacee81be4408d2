// SPDX-License-Identifier: GPL-3.0-or-later
// Shared pieces of the component tests.
#pragma once

#include "cache/Drives.h"

#include <QString>
#include <QStringList>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}

// A mounted volume as the volume table gives it.
inline Datastore::Drives::Drive volume(std::int64_t id, const QString& root, const QString& label,
                                       const QString& fileSystem = QStringLiteral("ext4")) {
    Datastore::Drives::Drive drive;
    drive.id = id;
    drive.root = root;
    drive.label = label;
    drive.fileSystem = fileSystem;
    drive.serial = static_cast<std::uint32_t>(0x1000 + id);
    drive.key = Datastore::volumeKey(drive.serial, label);
    return drive;
}
