// SPDX-License-Identifier: GPL-3.0-or-later
#include "Version.h"

namespace Version {

QString suffix(int major, int minor, int patch) {
    // The field width is a minimum, so a minor of 15 stays "15" and 123 stays "123".
    QString text = QStringLiteral(" %1.%2").arg(major).arg(minor, 2, 10, QLatin1Char('0'));
    if (patch != 0) {
        text += QStringLiteral(".%1").arg(patch);
    }
    return text;
}

// Unlike suffix, this always has three parts and no padding: 1, 2 and 0 give "1.2.0".
QString text() {
    return QStringLiteral("%1.%2.%3")
        .arg(DORVANE_VERSION_MAJOR)
        .arg(DORVANE_VERSION_MINOR)
        .arg(DORVANE_VERSION_PATCH);
}

QString applicationTitle() {
    return QStringLiteral("Dorvane") +
           suffix(DORVANE_VERSION_MAJOR, DORVANE_VERSION_MINOR, DORVANE_VERSION_PATCH);
}

} // namespace Version
