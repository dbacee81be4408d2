// SPDX-License-Identifier: GPL-3.0-or-later
// Which files a search considers: the accepted format names (the setting
// "allowedtypes") turned into the collector's extension filter.
#pragma once

#include "settings/SettingKeys.h"

#include <QString>
#include <QStringList>

namespace AcceptFilter {

// The default accepted format names: the default of the setting.
inline const QString PopularTypes = SettingKeys::AllowedTypes.fallback.toString();

// Every readable format of the core library, as (lower-cased name, its
// extensions lower-cased), in the library's order.
struct Format {
    QString name;
    QStringList extensions;
};
QList<Format> readableFormats();

// ".ext" for every extension of every readable format whose name is in the
// comma text `allowedTypes` (ignoring case), concatenated in the library's
// order. Names the library does not know add nothing; when nothing matches the
// filter is empty, which accepts every file. `count` receives the number of
// extensions added.
QString build(const QString& allowedTypes, int* count = nullptr);

// The names of `allowedTypes` that name no readable format.
QStringList unknownNames(const QString& allowedTypes);

} // namespace AcceptFilter
