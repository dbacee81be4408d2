// SPDX-License-Identifier: GPL-3.0-or-later
#include "defines/Paths.h"

QString dirOf(const QString& path) {
    // Both functions split at the same last slash, so dirOf, '/' and nameOf rebuild any path
    // holding one.
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.left(slash);
}

QString nameOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? path : path.mid(slash + 1);
}
