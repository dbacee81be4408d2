// SPDX-License-Identifier: GPL-3.0-or-later
// The command line's words: which command, its options and its operands.
#pragma once

#include "model/SearchMode.h"

#include <QList>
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

enum class OutputFormat { Text, Json, Csv, Html };

// The status line while a search works: on a terminal only, or as
// --progress and --no-progress say.
enum class ProgressDisplay { Auto, Always, Never };

// The deletion rules applied to a search's pairs (RuleReview.h).
struct RuleOptions {
    QList<std::int32_t> codes;        // in the order given; empty: no rules
    bool apply = false;               // move the chosen files to the trash
    std::int32_t autoDeleteBelow = 0; // > 0: only pairs below this difference
};

struct SearchOptions {
    QStringList folders; // absolute, clean
    std::int32_t threshold = 35;
    SearchMode mode = SearchMode::Normal;
    std::int32_t threads = 0; // 0: the machine's default
    bool recurse = true;
    QString types;       // comma text of format names; empty: the default types
    QStringList exclude; // glob patterns of paths left out
    std::int64_t newOnlyDate = 0;
    bool useCache = true; // save new signatures (cached ones are read all the same)
    bool rescan = false;  // read no cached signature
    bool useNotAMatch = true;
    OutputFormat format = OutputFormat::Text;
    QString dataDir;
    QString output; // --output: the file the groups go to; empty: stdout
    bool verbose = false;
    ProgressDisplay progress = ProgressDisplay::Auto;
    RuleOptions rules;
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

// The help of one command ("search", "signature", "compare"), or of the
// whole program for any other name.
QString usage(const QString& command = QString());

// The deletion rules' names by code ("none", "smaller", ...): code n is
// ruleNames()[n].
const QStringList& ruleNames();
// The codes of a comma list of rule names; raises UsageError for an unknown
// or missing name.
QList<std::int32_t> ruleCodesOf(const QString& list);

// True when the words ask for help: -h or --help before a "--".
bool asksForHelp(const QStringList& words);

} // namespace Cli
