// SPDX-License-Identifier: GPL-3.0-or-later
// Paths a person leaves out of a search: shell glob patterns ("*", "?",
// "[...]") matched against the whole absolute path, where "*" also matches
// '/', as `find -path` does. A directory is tested with and without its
// trailing '/', so "*/.thumbnails/*" keeps the walk out of every
// ".thumbnails" folder instead of only dropping the files inside it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class PathPatterns {
public:
    PathPatterns() = default;
    explicit PathPatterns(const QStringList& patterns);

    bool empty() const noexcept { return patterns_.empty(); }
    bool excludesFile(const QString& path) const;
    bool excludesDirectory(const QString& path) const;

private:
    bool matches(const QByteArray& path) const;

    std::vector<QByteArray> patterns_; // as the system's bytes, like the paths
};
