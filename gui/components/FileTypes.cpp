// SPDX-License-Identifier: GPL-3.0-or-later
#include "components/FileTypes.h"

namespace FileTypes {

QList<Format> libraryFormats() {
    return {};
}
QStringList sortedNames(const QString&) {
    return {};
}
QString friendlyTypeName(const QString&) {
    return QStringLiteral("N/A");
}
QList<Row> makeRows(const QList<Format>&, const QString&, const QString&,
                    QString (*)(const QString&)) {
    return {};
}
bool rowBefore(bool, const QString&, bool, const QString&) {
    return false;
}
std::optional<QString> okResult(const QStringList&) {
    return std::nullopt;
}

} // namespace FileTypes
