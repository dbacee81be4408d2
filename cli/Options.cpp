// SPDX-License-Identifier: GPL-3.0-or-later
#include "Options.h"

#include "defines/FileTime.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTime>

#include <array>
#include <utility>

namespace Cli {

namespace {

// Every usage error leaves the parser through this exception, its message as std::string.
[[noreturn]] void usageError(const QString& message) {
    throw UsageError(message.toStdString());
}

// Reads the value of option `name` at words[index + 1].
QString valueOf(const QStringList& words, qsizetype& index) {
    // Fails when the option is the last word: for ["--threshold"], index 0 plus 1 is not below 1.
    // Otherwise index moves onto the value, so the caller's loop continues after it.
    if (index + 1 >= words.size()) {
        usageError(QStringLiteral("option %1 needs a value").arg(words[index]));
    }
    return words[++index];
}

// toInt rejects text and values beyond int, and the bounds are inclusive: with 0 and 100, "100" is
// taken while "101", "-1" or "ten" fail, the message quoting option, bounds and word.
std::int32_t integerOf(const QString& option, const QString& value, std::int32_t low,
                       std::int32_t high) {
    bool ok = false;
    const int parsed = value.toInt(&ok);
    if (!ok || parsed < low || parsed > high) {
        usageError(QStringLiteral("%1 must be a whole number from %2 to %3, not \"%4\"")
                       .arg(option)
                       .arg(low)
                       .arg(high)
                       .arg(value));
    }
    return parsed;
}

QString absolute(const QString& path) {
    // Relative paths are resolved against the current directory and cleaned: from /data, "a/../b/"
    // gives /data/b.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

const QStringList& ruleNames() {
    // The order of the rule codes.
    static const QStringList names = {QStringLiteral("none"),
                                      QStringLiteral("smaller"),
                                      QStringLiteral("bigger"),
                                      QStringLiteral("lower-resolution"),
                                      QStringLiteral("higher-resolution"),
                                      QStringLiteral("newer"),
                                      QStringLiteral("older"),
                                      QStringLiteral("left"),
                                      QStringLiteral("right")};
    return names;
}

QList<std::int32_t> ruleCodesOf(const QString& list) {
    QList<std::int32_t> codes;
    // Each comma-separated word is trimmed and looked up: "smaller, newer" gives 1 and 5. An empty
    // word, as after a trailing comma, matches no name and fails; a repeated name is kept twice.
    for (const QString& word : list.split(QLatin1Char(','))) {
        const qsizetype code = ruleNames().indexOf(word.trimmed());
        if (code < 0) {
            usageError(QStringLiteral("unknown rule \"%1\" (%2)")
                           .arg(word.trimmed(), ruleNames().join(QStringLiteral(", "))));
        }
        codes.append(static_cast<std::int32_t>(code));
    }
    return codes;
}

std::optional<SearchMode> searchModeNamed(const QString& name) {
    // A name's position is the mode number given to searchModeOf: "list-inclusive" is 3.
    static const std::array<const char*, 5> names = {"normal", "inclusive", "exclusive",
                                                     "list-inclusive", "list-exclusive"};
    for (std::size_t type = 0; type < names.size(); ++type) {
        if (name == QLatin1String(names[type])) {
            return searchModeOf(static_cast<std::int32_t>(type));
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> fileTimeOfDate(const QString& date) {
    const QDate day = QDate::fromString(date, Qt::ISODate);
    // The length check demands all ten characters of YYYY-MM-DD on top of what ISO parsing
    // accepts.
    if (!day.isValid() || date.size() != 10) {
        return std::nullopt;
    }
    // Midnight local time at the start of that day, so the whole day counts in the local time
    // zone.
    const QDateTime midnight(day, QTime(0, 0), Qt::LocalTime);
    return fileTimeOfUnixMs(midnight.toMSecsSinceEpoch());
}

SearchOptions parseSearch(const QStringList& words) {
    SearchOptions options;
    bool operandsOnly = false;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        // Each long option's name, cut at '=', is noted in given before it is checked:
        // "--exclude=*.tmp" records "--exclude", and "--" itself is recorded too. Values are never
        // noted, since valueOf moves i past them.
        if (!operandsOnly && word.startsWith(QLatin1String("--"))) {
            options.given.insert(word.section(QLatin1Char('='), 0, 0));
        }
        // A word is a folder after "--", when it has no leading '-', or when it is "-" alone; any
        // other word is matched against the options below.
        if (operandsOnly || !word.startsWith(QLatin1Char('-')) || word == QLatin1String("-")) {
            options.folders.append(absolute(word));
        } else if (word == QLatin1String("--")) {
            operandsOnly = true;
        } else if (word == QLatin1String("--threshold")) {
            // Both bounds included: 0 and 100 are accepted.
            options.threshold = integerOf(word, valueOf(words, i), 0, 100);
        } else if (word == QLatin1String("--mode")) {
            const QString name = valueOf(words, i);
            const auto mode = searchModeNamed(name);
            if (!mode) {
                usageError(QStringLiteral("unknown mode \"%1\" (normal, inclusive, exclusive, "
                                          "list-inclusive, list-exclusive)")
                               .arg(name));
            }
            options.mode = *mode;
        } else if (word == QLatin1String("--threads")) {
            // From 1 to MaxThreads, both included.
            options.threads = integerOf(word, valueOf(words, i), 1, MaxThreads);
        } else if (word == QLatin1String("--no-recurse")) {
            options.recurse = false;
        } else if (word == QLatin1String("--types")) {
            options.types = valueOf(words, i);
            // Fails only when the value is empty or only spaces; the format names themselves are
            // not checked here.
            if (options.types.trimmed().isEmpty()) {
                usageError(QStringLiteral("--types needs at least one format name"));
            }
        } else if (word == QLatin1String("--new-only")) {
            const QString date = valueOf(words, i);
            const auto time = fileTimeOfDate(date);
            if (!time) {
                usageError(
                    QStringLiteral("--new-only needs a date as YYYY-MM-DD, not \"%1\"").arg(date));
            }
            options.newOnlyDate = *time;
        } else if (word == QLatin1String("--exclude")) {
            // The spaced and the '=' forms both append, so every --exclude given adds a pattern.
            options.exclude.append(valueOf(words, i));
        } else if (word.startsWith(QLatin1String("--exclude="))) {
            options.exclude.append(word.mid(10));
        } else if (word == QLatin1String("--rules")) {
            // A second --rules replaces the first list rather than adding to it.
            options.rules.codes = ruleCodesOf(valueOf(words, i));
        } else if (word == QLatin1String("--apply")) {
            options.rules.apply = true;
        } else if (word == QLatin1String("--auto-delete-below")) {
            // From 1 to 101, both included.
            options.rules.autoDeleteBelow = integerOf(word, valueOf(words, i), 1, 101);
        } else if (word == QLatin1String("--no-cache")) {
            options.useCache = false;
        } else if (word == QLatin1String("--rescan")) {
            options.rescan = true;
        } else if (word == QLatin1String("--no-not-a-match")) {
            options.useNotAMatch = false;
        } else if (word == QLatin1String("--format")) {
            // Given more than once, the last --format wins.
            const QString format = valueOf(words, i);
            if (format == QLatin1String("text")) {
                options.format = OutputFormat::Text;
            } else if (format == QLatin1String("json")) {
                options.format = OutputFormat::Json;
            } else if (format == QLatin1String("csv")) {
                options.format = OutputFormat::Csv;
            } else if (format == QLatin1String("html")) {
                options.format = OutputFormat::Html;
            } else {
                usageError(
                    QStringLiteral("unknown format \"%1\" (text, json, csv, html)").arg(format));
            }
        } else if (word == QLatin1String("--output") || word == QLatin1String("-o")) {
            // Made absolute here, so the path means the same whatever directory the program
            // changes to later.
            options.output = absolute(valueOf(words, i));
        } else if (word == QLatin1String("--profile")) {
            // A name follows unless the next word is another option.
            const bool named = i + 1 < words.size() && !words[i + 1].startsWith(QLatin1Char('-'));
            options.profile = named ? words[++i] : QString();
        } else if (word.startsWith(QLatin1String("--profile="))) {
            // 10 is the length of "--profile="; unlike the spaced form, an empty name here fails.
            options.profile = word.mid(10);
            if (options.profile->isEmpty()) {
                usageError(QStringLiteral("--profile= needs a name"));
            }
        } else if (word == QLatin1String("--data-dir")) {
            options.dataDir = absolute(valueOf(words, i));
        } else if (word == QLatin1String("--verbose") || word == QLatin1String("-v")) {
            options.verbose = true;
        } else if (word == QLatin1String("--progress")) {
            // --progress and --no-progress set one field, so the last of them wins.
            options.progress = ProgressDisplay::Always;
        } else if (word == QLatin1String("--no-progress")) {
            options.progress = ProgressDisplay::Never;
        } else {
            // Any other word starting with '-', e.g. "-x", ends the parse.
            usageError(QStringLiteral("unknown option %1").arg(word));
        }
    }
    // Checked after the loop, so option order does not matter: --apply before --rules is accepted.
    if (options.rules.codes.isEmpty() &&
        (options.rules.apply || options.rules.autoDeleteBelow > 0)) {
        usageError(QStringLiteral("--apply and --auto-delete-below need --rules"));
    }
    // Checked after the loop too, so --format json anywhere on the line refuses --rules.
    if (!options.rules.codes.isEmpty() && options.format != OutputFormat::Text) {
        usageError(QStringLiteral("--rules prints its choices with --format text only"));
    }
    // A profile without folders passes, since its folders can stand in for them.
    if (options.folders.isEmpty() && !options.profile) {
        usageError(QStringLiteral("search needs at least one folder"));
    }
    return options;
}

QStringList parseFiles(const QStringList& words) {
    QStringList files;
    bool operandsOnly = false;
    for (const QString& word : words) {
        if (!operandsOnly && word == QLatin1String("--")) {
            operandsOnly = true;
        } else if (!operandsOnly && word.startsWith(QLatin1Char('-')) && word.size() > 1) {
            usageError(QStringLiteral("unknown option %1").arg(word));
        } else {
            files.append(word);
        }
    }
    if (files.isEmpty()) {
        usageError(QStringLiteral("signature needs at least one file"));
    }
    return files;
}

// --threshold may come before, between or after the two files, but after "--" it is taken as a
// file name.
CompareOptions parseCompare(const QStringList& words) {
    CompareOptions options;
    QStringList files;
    bool operandsOnly = false;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        if (!operandsOnly && word == QLatin1String("--")) {
            operandsOnly = true;
        } else if (!operandsOnly && word == QLatin1String("--threshold")) {
            options.threshold = integerOf(word, valueOf(words, i), 0, 100);
        } else if (!operandsOnly && word.startsWith(QLatin1Char('-')) && word.size() > 1) {
            usageError(QStringLiteral("unknown option %1").arg(word));
        } else {
            files.append(word);
        }
    }
    // Fewer or more than two operands fail alike: one file, or three, both get this message.
    if (files.size() != 2) {
        usageError(QStringLiteral("compare needs exactly two files"));
    }
    options.first = files[0];
    options.second = files[1];
    return options;
}

// Only words before "--" count: in "search -- -h", -h is a folder and asks for no help.
bool asksForHelp(const QStringList& words) {
    for (const QString& word : words) {
        if (word == QLatin1String("--")) {
            return false;
        }
        if (word == QLatin1String("-h") || word == QLatin1String("--help")) {
            return true;
        }
    }
    return false;
}

namespace {

// The option texts describe what parseSearch accepts; an option added there needs its line here
// too.
const char* const searchHelp =
    "  dorvane-cli search [options] FOLDER...\n"
    "      --threshold N      0-100, pairs differing by at most N are similar (35)\n"
    "      --mode MODE        normal, inclusive, exclusive, list-inclusive,\n"
    "                         list-exclusive (normal)\n"
    "      --threads N        worker threads (the machine's default)\n"
    "      --no-recurse       only the listed folders, not those below them\n"
    "      --types LIST       accepted format names, comma-separated\n"
    "      --exclude PATTERN  leave out paths matching the glob PATTERN, matched\n"
    "                         against the whole path ('*' also matches '/');\n"
    "                         a folder that matches is not entered, e.g.\n"
    "                         --exclude '*/.thumbnails/*'; may be repeated\n"
    "      --new-only DATE    only files changed since YYYY-MM-DD start a pair\n"
    "      --no-cache         save no new signatures in the cache (those cached\n"
    "                         are still used)\n"
    "      --rescan           use no cached signature: analyse every file again\n"
    "                         and save the new signatures\n"
    "      --no-not-a-match   ignore pairs declared not similar\n"
    "      --format F         text, json, csv or html (text); text writes a name\n"
    "                         that holds control characters as bash reads it:\n"
    "                         $'...'; html is one self-contained page with\n"
    "                         thumbnails and facts of every group\n"
    "  -o, --output FILE      write the groups to FILE instead of stdout\n"
    "      --data-dir DIR     where the cache and the settings live\n"
    "      --profile [NAME]   start from the settings of profile NAME, or of the\n"
    "                         settings file without a name; options given here\n"
    "                         win, folders given here replace the profile's\n"
    "      --rules LIST       the deletion rules in order, comma-separated, each\n"
    "                         picking the file of a pair to delete: smaller,\n"
    "                         bigger, lower-resolution, higher-resolution, newer,\n"
    "                         older, left (the group's file), right (the match),\n"
    "                         none (stop); an identical pair picks the match\n"
    "                         when no rule decides. Prints each choice; deletes\n"
    "                         nothing without --apply (text format only)\n"
    "      --apply            move each chosen file to the trash\n"
    "      --auto-delete-below N  decide only pairs whose difference is below N\n"
    "      --verbose          log lines on stderr\n"
    "      --progress         the status line (stage, progress, files per second,\n"
    "                         time left) on stderr even when it is no terminal\n"
    "      --no-progress      no status line, also on a terminal\n";
const char* const signatureHelp = "  dorvane-cli signature FILE...\n"
                                  "      prints each file's signature as a JSON line\n";
const char* const compareHelp =
    "  dorvane-cli compare FILE_A FILE_B [--threshold N]\n"
    "      prints the difference of two files (0 equal ... 100; 101: more than N)\n";
const char* const cacheHelp =
    "  dorvane-cli cache info [--data-dir DIR]\n"
    "      what the cache holds: its file, its rows, its volumes and their keys\n"
    "  dorvane-cli cache purge [--data-dir DIR] [--missing keep|delete]\n"
    "                          [--map KEY=MOUNTPOINT]... [--verbose]\n"
    "      removes what is gone from the disks; a volume that is not mounted is\n"
    "      kept (keep, or skip), deleted with its cache (delete), or moved to the\n"
    "      volume mounted at MOUNTPOINT (--map, the key as cache info names it)\n"
    "  dorvane-cli cache delete [--data-dir DIR] [--yes]\n"
    "      starts again with an empty cache; asks first, or --yes\n";
const char* const exitHelp =
    "Exit codes: 0 done, 1 error, 2 wrong usage, 130 interrupted (Ctrl+C).\n";

} // namespace

// A known command gets only its own section; any other word, an empty one included, gets every
// section plus the --version and COMMAND --help lines; the exit codes end every text.
QString usage(const QString& command) {
    QString text = QStringLiteral("Usage:\n");
    if (command == QLatin1String("search")) {
        text += QLatin1String(searchHelp);
    } else if (command == QLatin1String("signature")) {
        text += QLatin1String(signatureHelp);
    } else if (command == QLatin1String("compare")) {
        text += QLatin1String(compareHelp);
    } else if (command == QLatin1String("cache")) {
        text += QLatin1String(cacheHelp);
    } else {
        text += QLatin1String(searchHelp) + QLatin1String(signatureHelp) +
                QLatin1String(compareHelp) + QLatin1String(cacheHelp) +
                QLatin1String("  dorvane-cli --version\n"
                              "  dorvane-cli COMMAND --help\n");
    }
    return text + QLatin1String(exitHelp);
}

} // namespace Cli
