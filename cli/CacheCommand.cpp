// SPDX-License-Identifier: GPL-3.0-or-later
#include "CacheCommand.h"

#include "CliReview.h"
#include "InterruptGuard.h"
#include "Options.h"

#include "Threads/Abort.h"
#include "cache/DataDirectory.h"
#include "cache/DatastoreDB.h"
#include "cache/LockProbe.h"
#include "language/LanguageScope.h"
#include "messages/MessageChannel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cstdint>
#include <map>
#include <memory>
#include <set>

#include <unistd.h>

namespace Cli {

namespace {

// Thrown as UsageError so that the caller can tell a wrongly given command apart from a Failure
// raised while running one; being noreturn, callers such as the value lambda in parseCache need no
// return after it.
[[noreturn]] void usageError(const QString& message) {
    throw UsageError(message.toStdString());
}

// For conditions met while running, such as a locked cache or a --map mount point with no volume,
// as opposed to badly formed words.
[[noreturn]] void fail(const QString& message) {
    throw Failure(message.toStdString());
}

void print(std::FILE* out, const QString& line) {
    std::fprintf(out, "%s\n", qUtf8Printable(line));
}

// Resolved against the current directory, the same one info prints as the data directory, so it
// only names the right file after cacheCommand has selected the data directory.
QString cachePath() {
    return QFileInfo(Datastore::CacheFileName).absoluteFilePath();
}

// Purge and delete write; the program (or another command) must not hold
// the cache meanwhile.
void refuseWhenLocked() {
    // Checked before openCache, so that nothing is created or moved aside while another program
    // holds the cache.
    if (Datastore::lockedByAnotherProgram()) {
        fail(QStringLiteral("the cache %1 is locked by another program (database is locked)")
                 .arg(cachePath()));
    }
}

// Keeps or makes the cache file; a damaged one is kept aside with a warning.
void openCache() {
    // Filled with the name the damaged file was kept as; only read when the state is MovedAside.
    QString keptAs;
    if (Datastore::initializeCache(Datastore::CacheFileName, &keptAs) ==
        Datastore::CacheState::MovedAside) {
        std::fprintf(stderr, "dorvane-cli: %s\n",
                     qUtf8Printable(Datastore::keptAsideText(Datastore::CacheFileName, keptAs)));
    }
}

// The first column of the first row, or 0 when the statement gives no row; the COUNT(*) queries
// below always give one.
std::int64_t count(SQLite::DB& db, const char* sql) {
    SQLite::Stmt statement(db, sql);
    return statement.step() ? statement.column(0).asInt64() : 0;
}

int info(std::FILE* out) {
    print(out, QStringLiteral("data directory: %1").arg(QDir::currentPath()));
    const QFileInfo file(Datastore::CacheFileName);
    // Checked before the database is opened, so a data directory without a cache is reported as
    // none and info still succeeds.
    if (!file.exists()) {
        print(out, QStringLiteral("cache: none yet (%1)").arg(cachePath()));
        return 0;
    }
    print(out, QStringLiteral("cache: %1 (%2 bytes)").arg(cachePath()).arg(file.size()));
    SQLite::DB db(Datastore::CacheFileName);
    print(out, QStringLiteral("signatures: %1").arg(count(db, "SELECT COUNT(*) FROM m")));
    print(out, QStringLiteral("folders: %1").arg(count(db, "SELECT COUNT(*) FROM f")));
    print(out, QStringLiteral("volumes: %1").arg(count(db, "SELECT COUNT(*) FROM d")));
    print(out, QStringLiteral("not-a-match pairs: %1").arg(count(db, "SELECT COUNT(*) FROM n")));
    // The keys are what --map names.
    const Datastore::Drives drives;
    // Key to root of each volume mounted now; emplace keeps the first root if a key repeats.
    std::map<QString, QString> mounted;
    for (const auto& volume : drives.volumes()) {
        mounted.emplace(volume.key, volume.root);
    }
    // The subquery counts the folders of each volume row through f.did = d.id; ordering by key
    // keeps the report stable between runs.
    SQLite::Stmt volumes(db, "SELECT drive, (SELECT COUNT(*) FROM f WHERE f.did = d.id) FROM d "
                             "ORDER BY drive");
    while (volumes.step()) {
        const QString key = volumes.column(0).asString();
        const auto where = mounted.find(key);
        // A key with no mounted volume prints, for example, "volume K: not mounted, 12 folders".
        print(out,
              QStringLiteral("volume %1: %2, %3 folders")
                  .arg(key, where == mounted.end() ? QStringLiteral("not mounted")
                                                   : QStringLiteral("mounted at ") + where->second)
                  .arg(volumes.column(1).asInt64()));
    }
    return 0;
}

// Answers the purge's question for every volume that is not mounted from the
// options, and remembers the answers for the report.
class OptionsHost : public Datastore::CacheHost {
public:
    // Each --map target is resolved to a drive up front, from its cleaned absolute path, so a
    // relative path or a trailing slash names the same root; an unknown mount point throws here,
    // before the purge starts. A repeated key keeps its last mapping.
    OptionsHost(const CacheOptions& options, const Datastore::Drives& drives)
        : missing_(options.missing) {
        for (const auto& [key, mountPoint] : options.maps) {
            try {
                targets_[key] =
                    drives.byRoot(QDir::cleanPath(QFileInfo(mountPoint).absoluteFilePath()));
            } catch (const Datastore::EDriveNotFound&) {
                fail(QStringLiteral("no volume is mounted at %1 (--map %2=%1)")
                         .arg(mountPoint, key));
            }
        }
    }

    // Marks the key as asked, then looks for its --map drive among the volumes offered. Example:
    // with --map A=/mnt/b, a question for A is answered Ok with the drive mounted at /mnt/b if
    // that drive is in the list; if it is not, or A has no mapping, the --missing answer is given.
    Datastore::VolumeAnswer chooseVolume(const QString& missingKey,
                                         const std::vector<Datastore::Drives::Drive>& volumes,
                                         Datastore::Drives::Drive& chosen) override {
        asked_.insert(missingKey);
        const auto target = targets_.find(missingKey);
        if (target != targets_.end()) {
            for (const auto& volume : volumes) {
                if (volume.key == target->second.key) {
                    chosen = volume;
                    answers.append(QStringLiteral("volume %1: moved to %2 (%3)")
                                       .arg(missingKey, volume.key, volume.root));
                    return Datastore::VolumeAnswer::Ok;
                }
            }
        }
        answers.append(QStringLiteral("volume %1: not mounted, %2")
                           .arg(missingKey, missing_ == Datastore::VolumeAnswer::Delete
                                                ? QStringLiteral("deleted with its cache")
                                                : QStringLiteral("kept")));
        return missing_;
    }

    // The purge host never agrees to delete the whole cache.
    bool confirmDeleteCache(const QString&, const QString&) override { return false; }

    // The --map keys the purge never asked about: mounted, or not cached.
    QStringList unused() const {
        // targets_ is ordered, so the keys come out sorted.
        QStringList keys;
        for (const auto& [key, target] : targets_) {
            if (asked_.count(key) == 0) {
                keys.append(key);
            }
        }
        return keys;
    }

    // One line per question, in the order the purge asked them; printed only after the purge has
    // ended.
    QStringList answers;

private:
    const Datastore::VolumeAnswer missing_;
    std::map<QString, Datastore::Drives::Drive> targets_;
    std::set<QString> asked_;
};

// The steps run in order: lock check, opening the cache, resolving --map (which can still fail
// before anything is purged), then the receiver and interrupt guard. abortRequested is cleared
// before, so an earlier abort cannot stop this purge at once, and after, so this one does not
// carry over.
int purge(const CacheOptions& options, std::FILE* out) {
    refuseWhenLocked();
    openCache();
    Datastore::Drives drives;
    auto store = std::make_unique<Datastore::Store>(drives, Datastore::CacheFileName);
    OptionsHost host(options, drives);
    CliReceiver receiver(options.verbose, ProgressDisplay::Auto, out);
    const MessageChannel::Installation installation(receiver);
    const InterruptGuard interrupt;
    abortRequested = false;
    const Datastore::PurgeResult result = Datastore::purge(*store, host);
    QCoreApplication::processEvents(); // the last log lines
    // Only after the pending events are served, so the last log lines reach the receiver before it
    // finishes.
    receiver.finish();
    abortRequested = false;
    for (const QString& answer : host.answers) {
        print(out, answer);
    }
    for (const QString& key : host.unused()) {
        std::fprintf(stderr, "dorvane-cli: --map %s: no such volume in the cache is missing\n",
                     qUtf8Printable(key));
    }
    print(out, QStringLiteral("purged: %1 stale folders and files").arg(result.purged));
    // 130 is the shell's status for a process ended by SIGINT (128 + 2); an interrupt and an
    // incomplete purge are both reported with it.
    if (InterruptGuard::happened() || !result.completed) {
        std::fprintf(stderr, "dorvane-cli: purge stopped before every file was checked\n");
        return 130;
    }
    return 0;
}

// Asks on the terminal; anything but yes keeps the cache.
class TerminalHost : public Datastore::CacheHost {
public:
    // yes_ comes from --yes and skips the prompt entirely.
    explicit TerminalHost(bool yes) : yes_(yes) {}

    Datastore::VolumeAnswer chooseVolume(const QString&,
                                         const std::vector<Datastore::Drives::Drive>&,
                                         Datastore::Drives::Drive&) override {
        // Delete maps no volumes, so any question about one is cancelled.
        return Datastore::VolumeAnswer::Cancel;
    }
    bool confirmDeleteCache(const QString&, const QString& text) override {
        if (yes_) {
            return true;
        }
        std::fprintf(stderr, "%s [y/N] ", qUtf8Printable(text));
        std::fflush(stderr);
        QTextStream in(stdin);
        // Trimmed and compared without case; an empty line or end of input matches neither, so the
        // cache is kept, as the [y/N] prompt shows.
        const QString answer = in.readLine().trimmed();
        return answer.compare(QLatin1String("y"), Qt::CaseInsensitive) == 0 ||
               answer.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
    }

private:
    const bool yes_;
};

int deleteCache(const CacheOptions& options, std::FILE* out) {
    // The prompt goes to stderr and the answer comes from stdin, so both must be terminals unless
    // --yes is given; otherwise this fails as a usage error before the cache is touched.
    if (!options.yes && (isatty(STDIN_FILENO) == 0 || isatty(STDERR_FILENO) == 0)) {
        usageError(QStringLiteral("cache delete asks first; not on a terminal it needs --yes"));
    }
    refuseWhenLocked();
    openCache();
    Datastore::Drives drives;
    auto store = std::make_unique<Datastore::Store>(drives, Datastore::CacheFileName);
    TerminalHost host(options.yes);
    CliReceiver receiver(options.verbose, ProgressDisplay::Auto, out);
    const MessageChannel::Installation installation(receiver);
    const bool deleted = Datastore::deleteCache(store, host);
    QCoreApplication::processEvents();
    receiver.finish();
    print(out, deleted ? QStringLiteral("cache deleted: %1").arg(cachePath())
                       : QStringLiteral("cache kept: %1").arg(cachePath()));
    // Deleting and keeping both end with status 0; the printed line tells them apart.
    return 0;
}

} // namespace

// words[0] picks the action; the remaining words are options. --missing and --map are accepted
// only for purge and --yes only for delete; in any other case they fall through to the
// unknown-option error.
CacheOptions parseCache(const QStringList& words) {
    if (words.isEmpty()) {
        usageError(QStringLiteral("cache needs an action (info, purge, delete)"));
    }
    CacheOptions options;
    const QString& action = words[0];
    if (action == QLatin1String("info")) {
        options.action = CacheOptions::Action::Info;
    } else if (action == QLatin1String("purge")) {
        options.action = CacheOptions::Action::Purge;
    } else if (action == QLatin1String("delete")) {
        options.action = CacheOptions::Action::Delete;
    } else {
        usageError(QStringLiteral("unknown cache action \"%1\" (info, purge, delete)").arg(action));
    }
    const bool purging = options.action == CacheOptions::Action::Purge;
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString& word = words[i];
        // Advances i past the value, so the loop does not read it again as an option; at the end
        // of the words it raises a usage error naming the option.
        const auto value = [&]() -> QString {
            if (i + 1 >= words.size()) {
                usageError(QStringLiteral("option %1 needs a value").arg(word));
            }
            return words[++i];
        };
        if (word == QLatin1String("--data-dir")) {
            // Stored as a cleaned absolute path; when given twice, the last one wins.
            options.dataDir = QDir::cleanPath(QFileInfo(value()).absoluteFilePath());
        } else if (word == QLatin1String("--verbose") || word == QLatin1String("-v")) {
            options.verbose = true;
        } else if (purging && word == QLatin1String("--missing")) {
            const QString answer = value();
            // keep and skip are the same answer.
            if (answer == QLatin1String("keep") || answer == QLatin1String("skip")) {
                options.missing = Datastore::VolumeAnswer::Skip;
            } else if (answer == QLatin1String("delete")) {
                options.missing = Datastore::VolumeAnswer::Delete;
            } else {
                usageError(
                    QStringLiteral("unknown answer \"%1\" for --missing (keep, skip, delete)")
                        .arg(answer));
            }
        } else if (purging && word == QLatin1String("--map")) {
            const QString mapping = value();
            // The split is at the last '=': "A=/mnt/b" gives equals 1, key "A" and mount point
            // "/mnt/b". A missing '=' (-1), a leading one ("=/mnt") and a trailing one ("A=") are
            // all rejected.
            const qsizetype equals = mapping.lastIndexOf(QLatin1Char('='));
            if (equals <= 0 || equals == mapping.size() - 1) {
                usageError(QStringLiteral("--map needs KEY=MOUNTPOINT, not \"%1\"").arg(mapping));
            }
            options.maps.append({mapping.left(equals), mapping.mid(equals + 1)});
        } else if (options.action == CacheOptions::Action::Delete &&
                   word == QLatin1String("--yes")) {
            options.yes = true;
        } else {
            usageError(QStringLiteral("unknown option %1 for cache %2").arg(word, action));
        }
    }
    return options;
}

int cacheCommand(const CacheOptions& options, std::FILE* out) {
    // Selected first, since every action reaches the cache through a path relative to the data
    // directory.
    DataDirectory::selectDataDirectory(DataDirectory::Environment::system(options.dataDir));
    Language::ConsoleFailure languageFailure;
    const LanguageScope language(languageFailure);
    switch (options.action) {
    case CacheOptions::Action::Purge:
        return purge(options, out);
    case CacheOptions::Action::Delete:
        return deleteCache(options, out);
    case CacheOptions::Action::Info:
        // Info leaves the switch and is handled by the return below it.
        break;
    }
    return info(out);
}

} // namespace Cli
