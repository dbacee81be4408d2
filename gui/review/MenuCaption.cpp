// SPDX-License-Identifier: GPL-3.0-or-later
#include "review/MenuCaption.h"

namespace {

// One pass over the name: "&" is doubled only when asked; codes below 0x20 become U+2400 plus the
// code (a tab, 0x09, becomes U+2409); DEL becomes U+2421. Every other character is copied
// unchanged.
QString shown(const QString& name, bool doubleAmpersands) {
    QString caption;
    caption.reserve(name.size() + 4);
    for (const QChar c : name) {
        if (c == QLatin1Char('&') && doubleAmpersands) {
            caption += QStringLiteral("&&");
        } else if (c.unicode() < 0x20) {
            caption += QChar(0x2400 + c.unicode());
        } else if (c.unicode() == 0x7f) {
            caption += QChar(0x2421);
        } else {
            caption += c;
        }
    }
    return caption;
}

} // namespace

QString menuCaption(const QString& name) {
    return shown(name, true);
}

QString visibleText(const QString& name) {
    return shown(name, false);
}
