// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchCommand.h"

#include "CliReview.h"
#include "GroupOutput.h"
#include "InterruptGuard.h"
#include "ProfileOptions.h"
#include "TerminalText.h"

#include "Threads/Abort.h"
#include "cache/DataDirectory.h"
#include "cache/DatastoreDB.h"
#include "cache/LockProbe.h"
#include "language/LanguageScope.h"
#include "search/AcceptFilter.h"
#include "search/SearchService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

namespace Cli {

namespace {

[[noreturn]] void fail(const QString& message) {
    throw Failure(message.toStdString());
}

SearchSettings settingsOf(const SearchOptions& options, QString acceptFilter) {
    SearchSettings settings;
    settings.folders = options.folders;
    settings.threshold = options.threshold;
    settings.mode = options.mode;
    settings.useDatasetCache = options.useCache;
    settings.useNotAMatch = options.useNotAMatch;
    settings.rescan = options.rescan;
    settings.recurse = options.recurse;
    settings.acceptFilter = std::move(acceptFilter);
    settings.newOnlyDate = options.newOnlyDate;
    settings.threadCount = options.threads;
    return settings;
}

void checkFolders(const QStringList& folders) {
    for (const QString& folder : folders) {
        const QFileInfo info(folder);
        if (!info.exists()) {
            fail(QStringLiteral("no such folder: %1").arg(folder));
        }
        if (!info.isDir()) {
            fail(QStringLiteral("not a folder: %1").arg(folder));
        }
    }
}

QString acceptFilterOf(const SearchOptions& options) {
    if (options.types.isEmpty()) {
        return AcceptFilter::build(AcceptFilter::PopularTypes);
    }
    const QStringList unknown = AcceptFilter::unknownNames(options.types);
    if (!unknown.isEmpty()) {
        throw UsageError(QStringLiteral("unknown or unreadable format name(s): %1")
                             .arg(unknown.join(QStringLiteral(", ")))
                             .toStdString());
    }
    return AcceptFilter::build(options.types);
}

void warn(const QString& text) {
    std::fprintf(stderr, "dorvane-cli: %s\n", qUtf8Printable(text));
}

// Opens the cache of the current directory; returns why it cannot be used,
// or nothing when it can.
QString openCache() {
    // The program waits minutes for a busy cache; a command says at once
    // that another program holds it.
    if (Datastore::lockedByAnotherProgram()) {
        fail(QStringLiteral("the cache %1 is locked by another program (database is locked)")
                 .arg(QFileInfo(Datastore::CacheFileName).absoluteFilePath()));
    }
    try {
        QString keptAs;
        if (Datastore::initializeCache(Datastore::CacheFileName, &keptAs) ==
            Datastore::CacheState::MovedAside) {
            warn(Datastore::keptAsideText(Datastore::CacheFileName, keptAs));
        }
        return QString();
    } catch (const std::exception& failure) {
        return QStringLiteral("cannot use the cache %1: %2")
            .arg(QFileInfo(Datastore::CacheFileName).absoluteFilePath(),
                 QString::fromUtf8(failure.what()));
    }
}

// A cache that cannot be made where it belongs costs its help, not the
// search: the search then runs on an empty cache of its own, which goes with
// the process. Only when even that fails does the search not start.
std::unique_ptr<QTemporaryDir> openCacheOrStandIn(QString problem, SearchOptions& options) {
    if (problem.isEmpty()) {
        problem = openCache();
        if (problem.isEmpty()) {
            return nullptr;
        }
    }
    auto standIn = std::make_unique<QTemporaryDir>(
        QDir::temp().filePath(QStringLiteral("dorvane-cli-XXXXXX")));
    if (!standIn->isValid() || !QDir::setCurrent(standIn->path()) || !openCache().isEmpty()) {
        fail(problem);
    }
    warn(QStringLiteral("Warning: %1; this search runs without the cache").arg(problem));
    options.useCache = false;
    options.useNotAMatch = false;
    return standIn;
}

} // namespace

int searchCommand(SearchOptions options, std::FILE* out) {
    QString dataDirectory;
    QString dataProblem;
    try {
        dataDirectory =
            DataDirectory::selectDataDirectory(DataDirectory::Environment::system(options.dataDir))
                .directory;
    } catch (const std::exception& failure) {
        // A profile lives in the data directory; without one there is none.
        if (options.profile) {
            fail(QString::fromUtf8(failure.what()));
        }
        dataProblem = QString::fromUtf8(failure.what());
    }
    applyProfile(options, dataDirectory);
    checkFolders(options.folders);
    const QString acceptFilter = acceptFilterOf(options);
    Language::ConsoleFailure languageFailure;
    const LanguageScope language(languageFailure);
    const std::unique_ptr<QTemporaryDir> standInCache = openCacheOrStandIn(dataProblem, options);

    // Groups go out as they are shown; Closed ends every review, so none is
    // shown twice.
    GroupWriter writer(out, options.format);
    WritingReview review(writer);
    CliReceiver receiver(options.verbose);
    SearchService service(receiver, review);

    const InterruptGuard interrupt;
    QElapsedTimer clock;
    clock.start();
    try {
        service.perform(settingsOf(options, acceptFilter));
    } catch (const Threads::Exception& failure) {
        QCoreApplication::processEvents();
        writer.abandon();
        // The body's own words say what went wrong; the thread report
        // around them only says where.
        const QString reason =
            failure.innerMessage().isEmpty() ? failure.message() : failure.innerMessage();
        fail(reason.simplified());
    } catch (...) {
        writer.abandon();
        throw;
    }
    QCoreApplication::processEvents(); // the last log lines and skipped files
    // Each file left out was named as it went; the count closes the list.
    const QString skipped = skipSummary(receiver.skipCounts());
    if (!skipped.isEmpty()) {
        std::fprintf(stderr, "dorvane-cli: %s\n", qUtf8Printable(skipped));
    }

    Report report;
    report.statistics = service.statistics();
    report.decoded = service.signaturesComputed();
    report.seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    report.skipped = receiver.skipCounts();
    writer.finish(report);
    if (std::ferror(out) != 0) {
        fail(QStringLiteral("cannot write the output: %1")
                 .arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (InterruptGuard::happened()) {
        std::fprintf(stderr, "dorvane-cli: search aborted\n");
        return 130;
    }
    return 0;
}

} // namespace Cli
