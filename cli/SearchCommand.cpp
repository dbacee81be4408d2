// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchCommand.h"

#include "CliReview.h"
#include "GroupOutput.h"
#include "InterruptGuard.h"
#include "ProfileOptions.h"
#include "RuleReview.h"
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
#include <QFile>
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
    settings.exclude = options.exclude;
    settings.autoDelete = options.rules.autoDeleteBelow > 0;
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

QString counted(std::int64_t count, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(count).arg(QLatin1String(count == 1 ? one : many));
}

// "2 groups, 3 pairs; 40 files analysed (12 decoded); 1 file skipped
// (1 broken); 1.2 s"
QString textSummary(const GroupWriter& writer, const Report& report, const QString& skipped) {
    QStringList parts;
    parts.append(counted(writer.groups(), "group", "groups") + QStringLiteral(", ") +
                 counted(writer.pairs(), "pair", "pairs"));
    parts.append(counted(report.statistics.filesAnalysed, "file", "files") +
                 QStringLiteral(" analysed (%1 decoded)").arg(report.decoded));
    if (!skipped.isEmpty()) {
        parts.append(skipped);
    }
    const std::int64_t deleted =
        report.statistics.filesDeleted + report.statistics.filesAutoDeleted;
    if (deleted > 0) {
        parts.append(counted(deleted, "file", "files") + QStringLiteral(" moved to the trash"));
    }
    parts.append(QStringLiteral("%1 s").arg(report.seconds, 0, 'f', 1));
    return parts.join(QStringLiteral("; "));
}

struct FileCloser {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
};

// The file of --output, or nothing for stdout.
std::unique_ptr<std::FILE, FileCloser> openOutput(const QString& path) {
    if (path.isEmpty()) {
        return nullptr;
    }
    std::unique_ptr<std::FILE, FileCloser> file(
        std::fopen(QFile::encodeName(path).constData(), "wb"));
    if (!file) {
        fail(QStringLiteral("cannot write %1: %2")
                 .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    }
    return file;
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
    // Opened before the search, so that a file that cannot be written costs
    // no time.
    const std::unique_ptr<std::FILE, FileCloser> outputFile = openOutput(options.output);
    if (outputFile) {
        out = outputFile.get();
    }
    Language::ConsoleFailure languageFailure;
    const LanguageScope language(languageFailure);
    const std::unique_ptr<QTemporaryDir> standInCache = openCacheOrStandIn(dataProblem, options);

    // Groups go out as they are shown; Closed ends every review, so none is
    // shown twice.
    GroupWriter writer(out, options.format);
    CliReceiver receiver(options.verbose, options.progress, out);
    WritingReview writing(writer, receiver);
    RuleReview rules(writing, options.rules, out, receiver);
    Review& review = options.rules.codes.isEmpty() ? static_cast<Review&>(writing) : rules;
    SearchService service(receiver, review);

    const InterruptGuard interrupt;
    QElapsedTimer clock;
    clock.start();
    try {
        service.perform(settingsOf(options, acceptFilter));
    } catch (const Threads::Exception& failure) {
        QCoreApplication::processEvents();
        receiver.finish();
        writer.abandon();
        // The body's own words say what went wrong; the thread report
        // around them only says where.
        const QString reason =
            failure.innerMessage().isEmpty() ? failure.message() : failure.innerMessage();
        fail(reason.simplified());
    } catch (...) {
        receiver.finish();
        writer.abandon();
        throw;
    }
    QCoreApplication::processEvents(); // the last log lines and skipped files
    receiver.finish();

    Report report;
    report.statistics = service.statistics();
    report.decoded = service.signaturesComputed();
    report.seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    report.skipped = receiver.skipCounts();
    writer.finish(report);
    // Each file left out was named as it went; the count closes the list.
    // After the output has ended, so that on a terminal it does not land in
    // the middle of a JSON document. Text output, which has no statistics of
    // its own, gets the whole account on that line.
    const QString skipped = skipSummary(receiver.skipCounts());
    if (options.format == OutputFormat::Text || options.format == OutputFormat::Html) {
        std::fprintf(stderr, "dorvane-cli: %s\n",
                     qUtf8Printable(textSummary(writer, report, skipped)));
    } else if (!skipped.isEmpty()) {
        std::fprintf(stderr, "dorvane-cli: %s\n", qUtf8Printable(skipped));
    }
    if (std::fflush(out) != 0 || std::ferror(out) != 0) {
        fail(QStringLiteral("cannot write the output: %1")
                 .arg(QString::fromLocal8Bit(std::strerror(errno))));
    }
    if (rules.failures() > 0) {
        fail(QStringLiteral("%1 chosen %2 could not be moved to the trash")
                 .arg(rules.failures())
                 .arg(rules.failures() == 1 ? QStringLiteral("file") : QStringLiteral("files")));
    }
    if (InterruptGuard::happened()) {
        std::fprintf(stderr, "dorvane-cli: search aborted\n");
        return 130;
    }
    return 0;
}

} // namespace Cli
