// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's words: which command, its options and its operands.
#pragma once

#include "model/SearchMode.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <stdexcept>

namespace Cli {

// A command line that cannot be understood; exit code 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A command that cannot do its work (no such folder, a locked database, a
// failed stage); exit code 1.
class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The most worker threads a search may ask for.
inline constexpr std::int32_t MaxThreads = 256;

enum class OutputFormat { Text, Json, Csv };

struct SearchOptions {
    QStringList folders; // absolute, clean
    std::int32_t threshold = 35;
    SearchMode mode = SearchMode::Normal;
    std::int32_t threads = 0; // 0: the machine's default
    bool recurse = true;
    QString types; // comma text of format names; empty: the default types
    std::int64_t newOnlyDate = 0;
    bool useCache = true; // save new signatures (cached ones are read all the same)
    bool rescan = false;  // read no cached signature
    bool useNotAMatch = true;
    OutputFormat format = OutputFormat::Text;
    QString dataDir;
    bool verbose = false;
    // --profile: the settings to start from. An empty name stands for the
    // settings file itself.
    std::optional<QString> profile;
    // The options given on the command line ("--threshold", ...), which a
    // profile does not override.
    QSet<QString> given;
};

struct CompareOptions {
    QString first;
    QString second;
    std::int32_t threshold = 100;
};

// Parsers of the words after the command's name. Raise UsageError.
SearchOptions parseSearch(const QStringList& words);
QStringList parseFiles(const QStringList& words); // the signature command
CompareOptions parseCompare(const QStringList& words);

// The mode of its name ("normal", "inclusive", "exclusive", "list-inclusive",
// "list-exclusive").
std::optional<SearchMode> searchModeNamed(const QString& name);

// Local midnight of a YYYY-MM-DD date as a file time (100 ns since 1601 UTC).
std::optional<std::int64_t> fileTimeOfDate(const QString& date);

QString usage();

} // namespace Cli
