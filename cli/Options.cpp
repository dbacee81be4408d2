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

[[noreturn]] void usageError(const QString& message) {
    throw UsageError(message.toStdString());
}

// Reads the value of option `name` at words[index + 1].
QString valueOf(const QStringList& words, qsizetype& index) {
    if (index + 1 >= words.size()) {
        usageError(QStringLiteral("option %1 needs a value").arg(words[index]));
    }
    return words[++index];
}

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
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

std::optional<SearchMode> searchModeNamed(const QString& name) {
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
    if (!day.isValid() || date.size() != 10) {
        return std::nullopt;
    }
    const QDateTime midnight(day, QTime(0, 0), Qt::LocalTime);
    return fileTimeOfUnixMs(midnight.toMSecsSinceEpoch());
}

SearchOptions parseSearch(const QStringList& words) {
    SearchOptions options;
    bool operandsOnly = false;
    for (qsizetype i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        if (!operandsOnly && word.startsWith(QLatin1String("--"))) {
            options.given.insert(word.section(QLatin1Char('='), 0, 0));
        }
        if (operandsOnly || !word.startsWith(QLatin1Char('-')) || word == QLatin1String("-")) {
            options.folders.append(absolute(word));
        } else if (word == QLatin1String("--")) {
            operandsOnly = true;
        } else if (word == QLatin1String("--threshold")) {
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
            options.threads = integerOf(word, valueOf(words, i), 1, MaxThreads);
        } else if (word == QLatin1String("--no-recurse")) {
            options.recurse = false;
        } else if (word == QLatin1String("--types")) {
            options.types = valueOf(words, i);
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
        } else if (word == QLatin1String("--no-cache")) {
            options.useCache = false;
        } else if (word == QLatin1String("--rescan")) {
            options.rescan = true;
        } else if (word == QLatin1String("--no-not-a-match")) {
            options.useNotAMatch = false;
        } else if (word == QLatin1String("--format")) {
            const QString format = valueOf(words, i);
            if (format == QLatin1String("text")) {
                options.format = OutputFormat::Text;
            } else if (format == QLatin1String("json")) {
                options.format = OutputFormat::Json;
            } else if (format == QLatin1String("csv")) {
                options.format = OutputFormat::Csv;
            } else {
                usageError(QStringLiteral("unknown format \"%1\" (text, json, csv)").arg(format));
            }
        } else if (word == QLatin1String("--profile")) {
            // A name follows unless the next word is another option.
            const bool named = i + 1 < words.size() && !words[i + 1].startsWith(QLatin1Char('-'));
            options.profile = named ? words[++i] : QString();
        } else if (word.startsWith(QLatin1String("--profile="))) {
            options.profile = word.mid(10);
            if (options.profile->isEmpty()) {
                usageError(QStringLiteral("--profile= needs a name"));
            }
        } else if (word == QLatin1String("--data-dir")) {
            options.dataDir = absolute(valueOf(words, i));
        } else if (word == QLatin1String("--verbose") || word == QLatin1String("-v")) {
            options.verbose = true;
        } else {
            usageError(QStringLiteral("unknown option %1").arg(word));
        }
    }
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
    if (files.size() != 2) {
        usageError(QStringLiteral("compare needs exactly two files"));
    }
    options.first = files[0];
    options.second = files[1];
    return options;
}

QString usage() {
    return QStringLiteral(
        "Usage:\n"
        "  dorvane-cli search [options] FOLDER...\n"
        "      --threshold N      0-100, pairs differing by at most N are similar (35)\n"
        "      --mode MODE        normal, inclusive, exclusive, list-inclusive,\n"
        "                         list-exclusive (normal)\n"
        "      --threads N        worker threads (the machine's default)\n"
        "      --no-recurse       only the listed folders, not those below them\n"
        "      --types LIST       accepted format names, comma-separated\n"
        "      --new-only DATE    only files changed since YYYY-MM-DD start a pair\n"
        "      --no-cache         save no new signatures in the cache (those cached\n"
        "                         are still used)\n"
        "      --rescan           use no cached signature: analyse every file again\n"
        "                         and save the new signatures\n"
        "      --no-not-a-match   ignore pairs declared not similar\n"
        "      --format F         text, json or csv (text); text writes a name that\n"
        "                         holds control characters as bash reads it: $'...'\n"
        "      --data-dir DIR     where the cache and the settings live\n"
        "      --profile [NAME]   start from the settings of profile NAME, or of the\n"
        "                         settings file without a name; options given here\n"
        "                         win, folders given here replace the profile's\n"
        "      --verbose          log lines on stderr\n"
        "  dorvane-cli signature FILE...\n"
        "  dorvane-cli compare FILE_A FILE_B [--threshold N]\n"
        "  dorvane-cli cache info [--data-dir DIR]\n"
        "      what the cache holds: its file, its rows, its volumes and their keys\n"
        "  dorvane-cli cache purge [--data-dir DIR] [--missing keep|delete]\n"
        "                          [--map KEY=MOUNTPOINT]... [--verbose]\n"
        "      removes what is gone from the disks; a volume that is not mounted is\n"
        "      kept (keep, or skip), deleted with its cache (delete), or moved to the\n"
        "      volume mounted at MOUNTPOINT (--map, the key as cache info names it)\n"
        "  dorvane-cli cache delete [--data-dir DIR] [--yes]\n"
        "      starts again with an empty cache; asks first, or --yes\n");
}

} // namespace Cli
