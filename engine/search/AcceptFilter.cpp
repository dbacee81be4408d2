// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/AcceptFilter.h"

#include <dorvane/codec.h>

#include <set>

namespace AcceptFilter {

namespace {

// Example: " JPEG, png,,jpeg" yields {jpeg, png}. Lower-casing matches the lower-cased format
// names, the set drops duplicates, and empty parts are skipped.
std::set<QString> nameSet(const QString& allowedTypes) {
    std::set<QString> names;
    for (const QString& part : allowedTypes.toLower().split(QLatin1Char(','))) {
        const QString name = part.trimmed();
        if (!name.isEmpty()) {
            names.insert(name);
        }
    }
    return names;
}

} // namespace

QList<Format> readableFormats() {
    QList<Format> formats;
    const std::int32_t count = gflGetNumberOfFormatDV();
    for (std::int32_t index = 0; index < count; ++index) {
        GflFormatInformation info{};
        // Formats whose information cannot be fetched, or that cannot be read, are left out.
        if (gflGetFormatInformationByIndexDV(index, &info) != 0 || (info.status & GFL_READ) == 0) {
            continue;
        }
        Format format;
        // The lengths are bounded by the buffer sizes, so a name or extension without a terminator
        // still stops there. At most 16 extensions per format are taken.
        format.name =
            QString::fromLatin1(info.name, qstrnlen(info.name, sizeof info.name)).toLower();
        for (std::uint32_t e = 0; e < info.numberOfExtension && e < 16; ++e) {
            format.extensions.append(
                QString::fromLatin1(info.extension[e], qstrnlen(info.extension[e], 8)).toLower());
        }
        formats.append(std::move(format));
    }
    return formats;
}

QString build(const QString& allowedTypes, int* count) {
    const std::set<QString> names = nameSet(allowedTypes);
    QString filter;
    int added = 0;
    for (const Format& format : readableFormats()) {
        // Example: "jpeg" with extensions jpg and jpeg appends ".jpg.jpeg" and counts 2.
        if (names.count(format.name) == 0) {
            continue;
        }
        for (const QString& extension : format.extensions) {
            filter += QLatin1Char('.') + extension;
            ++added;
        }
    }
    if (count != nullptr) {
        *count = added;
    }
    return filter;
}

QStringList unknownNames(const QString& allowedTypes) {
    std::set<QString> known;
    for (const Format& format : readableFormats()) {
        known.insert(format.name);
    }
    QStringList unknown;
    // The result follows the set's sorted order, not the order of allowedTypes.
    for (const QString& name : nameSet(allowedTypes)) {
        if (known.count(name) == 0) {
            unknown.append(name);
        }
    }
    return unknown;
}

} // namespace AcceptFilter
