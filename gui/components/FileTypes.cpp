// SPDX-License-Identifier: GPL-3.0-or-later
#include "components/FileTypes.h"

#include "settings/CommaText.h"

#include <dorvane/codec.h>

#include <QMimeDatabase>

#include <algorithm>
#include <set>

namespace FileTypes {

namespace {

// Reads at most `size` chars: qstrnlen stops at the first NUL or at `size`, so an array filled to
// its end still gives a bounded string.
QString fixedText(const char* text, std::size_t size) {
    return QString::fromLatin1(text, qstrnlen(text, static_cast<uint>(size)));
}

} // namespace

QList<Format> libraryFormats() {
    QList<Format> formats;
    // Each index from 0 to count - 1 is queried; a count of zero or less gives an empty list.
    const std::int32_t count = gflGetNumberOfFormatDV();
    for (std::int32_t index = 0; index < count; ++index) {
        GflFormatInformation info{};
        // Formats whose information cannot be fetched, or that lack the GFL_READ flag, are
        // skipped, so only readable formats are listed.
        if (gflGetFormatInformationByIndexDV(index, &info) != GFL_NO_ERROR ||
            (info.status & GFL_READ) == 0) {
            continue;
        }
        Format format;
        format.name = fixedText(info.name, sizeof info.name).toLower();
        format.description = fixedText(info.description, sizeof info.description);
        // At most 16 extensions are copied, whatever numberOfExtension reports.
        const std::uint32_t extensions = std::min<std::uint32_t>(info.numberOfExtension, 16);
        for (std::uint32_t e = 0; e < extensions; ++e) {
            format.extensions.append(
                fixedText(info.extension[e], sizeof info.extension[e]).toLower());
        }
        formats.append(std::move(format));
    }
    return formats;
}

QStringList sortedNames(const QString& commaText) {
    // std::set sorts by QString's case-sensitive operator< and drops duplicates. The text is
    // lower-cased first, so "JPEG" and "jpeg" merge into one name.
    std::set<QString> names;
    for (const QString& item : parseCommaText(commaText.toLower())) {
        const QString name = item.trimmed();
        if (!name.isEmpty()) {
            names.insert(name);
        }
    }
    return QStringList(names.begin(), names.end());
}

QString friendlyTypeName(const QString& extension) {
    const QString notAvailable = QStringLiteral("N/A");
    if (extension.isEmpty()) {
        return notAvailable;
    }
    // Only the file name is matched. "no." plus "png" gives "no.png", and MatchExtension keeps the
    // database from opening any file.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(QStringLiteral("no.") + extension,
                                                           QMimeDatabase::MatchExtension);
    // isDefault is the fallback type returned when nothing matches, so it counts as unknown, just
    // like an invalid type or an empty comment.
    if (!type.isValid() || type.isDefault() || type.comment().isEmpty()) {
        return notAvailable;
    }
    return type.comment();
}

QList<Row> makeRows(const QList<Format>& formats, const QString& allowedTypes,
                    const QString& popular, QString (*friendly)(const QString&)) {
    const QStringList ticked = sortedNames(allowedTypes);
    const QStringList popularNames = sortedNames(popular);
    // binary_search works because sortedNames sorted both lists with operator<. Row names are
    // lower-cased before the lookup, so the case matches.
    const auto contains = [](const QStringList& sorted, const QString& name) {
        return std::binary_search(sorted.begin(), sorted.end(), name);
    };
    QList<Row> rows;
    rows.reserve(formats.size());
    for (const Format& format : formats) {
        Row row;
        row.name = format.name.toLower();
        row.description = format.description;
        row.extensions = format.extensions.join(QLatin1Char(' '));
        const QString first = format.extensions.value(0);
        row.fileType =
            friendly != nullptr && !first.isEmpty() ? friendly(first) : QStringLiteral("N/A");
        row.iconFile = QStringLiteral("no.") + first;
        row.popular = contains(popularNames, row.name);
        row.ticked = contains(ticked, row.name);
        rows.append(std::move(row));
    }
    return rows;
}

// Popularity decides before the name: a popular "tiff" comes before an unpopular "bmp".
bool rowBefore(bool popularA, const QString& nameA, bool popularB, const QString& nameB) {
    if (popularA != popularB) {
        return popularA;
    }
    return QString::localeAwareCompare(nameA, nameB) < 0;
}

void sortRows(QList<Row>& rows) {
    // stable_sort keeps library order among rows whose names compare equal under the locale.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return rowBefore(a.popular, a.name, b.popular, b.name);
    });
}

// Empty names are dropped, and the set sorts and removes duplicates. For example, ["png", "",
// "jpeg", "png"] reaches formatCommaText as jpeg, png, while all-empty input gives nullopt.
std::optional<QString> okResult(const QStringList& tickedNames) {
    std::set<QString> names;
    for (const QString& name : tickedNames) {
        if (!name.isEmpty()) {
            names.insert(name);
        }
    }
    if (names.empty()) {
        return std::nullopt;
    }
    return formatCommaText(QStringList(names.begin(), names.end()));
}

} // namespace FileTypes
