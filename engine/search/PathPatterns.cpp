// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/PathPatterns.h"

#include "model/PathBytes.h"

#include <fnmatch.h>

// Empty patterns are dropped, and each kept one is encoded to the system's bytes, the same
// encoding the tested paths get.
PathPatterns::PathPatterns(const QStringList& patterns) {
    for (const QString& pattern : patterns) {
        if (!pattern.isEmpty()) {
            patterns_.push_back(PathBytes::encode(pattern));
        }
    }
}

bool PathPatterns::matches(const QByteArray& path) const {
    for (const QByteArray& pattern : patterns_) {
        // With flags 0, '*' also matches '/' and a leading '.' needs no literal match; 0 means the
        // pattern matched.
        if (::fnmatch(pattern.constData(), path.constData(), 0) == 0) {
            return true;
        }
    }
    return false;
}

bool PathPatterns::excludesFile(const QString& path) const {
    return !patterns_.empty() && matches(PathBytes::encode(path));
}

bool PathPatterns::excludesDirectory(const QString& path) const {
    if (patterns_.empty()) {
        return false;
    }
    QByteArray bytes = PathBytes::encode(path);
    if (bytes.endsWith('/') && bytes.size() > 1) {
        bytes.chop(1);
    }
    return matches(bytes) || matches(bytes + '/');
}
