// SPDX-License-Identifier: GPL-3.0-or-later
#include "SearchCommand.h"

#include "CliReview.h"
#include "GroupOutput.h"

#include "Threads/Abort.h"
#include "cache/DataDirectory.h"
#include "cache/DatastoreDB.h"
#include "cache/Drives.h"
#include "cache/Store.h"
#include "gfl/LoaderManager.h"
#include "language/LanguageManager.h"
#include "messages/MessageChannel.h"
#include "search/AcceptFilter.h"
#include "search/SearchDriver.h"

#include <dorvane/core_sqlite.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <atomic>
#include <csignal>

namespace Cli {

namespace {

[[noreturn]] void fail(const QString& message) {
    throw Failure(message.toStdString());
}

// Ctrl+C asks the search to stop at its next check, which leaves the cache
// consistent; a second Ctrl+C ends the process at once.
class InterruptGuard {
public:
    InterruptGuard() {
        struct sigaction action {};
        action.sa_handler = &InterruptGuard::interrupted;
        action.sa_flags = SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previous_);
    }
    ~InterruptGuard() { sigaction(SIGINT, &previous_, nullptr); }
    InterruptGuard(const InterruptGuard&) = delete;
    InterruptGuard& operator=(const InterruptGuard&) = delete;

    static bool happened() { return interrupted_ != 0; }

private:
    static void interrupted(int) {
        interrupted_ = 1;
        abortRequested.store(true, std::memory_order_relaxed);
    }

    static inline volatile std::sig_atomic_t interrupted_ = 0;
    struct sigaction previous_ {};
};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

class LanguageScope {
public:
    LanguageScope() : manager_(TLanguageManager::resource(), QLocale::system(), failure_) {
        TLanguageManager::setInstance(&manager_);
    }
    ~LanguageScope() { TLanguageManager::setInstance(nullptr); }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

private:
    Language::ConsoleFailure failure_;
    TLanguageManager manager_;
};

// Counts the signatures computed rather than read from the cache.
class CountingLoader : public Datastore::ImageLoader {
public:
    explicit CountingLoader(Datastore::ImageLoader& inner) : inner_(inner) {}
    bool load(TMatrix& entry) override {
        ++count_;
        return inner_.load(entry);
    }
    void releaseIdle() override { inner_.releaseIdle(); }
    bool mayStillRun() const override { return inner_.mayStillRun(); }
    std::int32_t count() const { return count_.load(); }

private:
    Datastore::ImageLoader& inner_;
    std::atomic<std::int32_t> count_{0};
};

class Host : public SearchHost {
public:
    Host(const SearchOptions& options, QString acceptFilter) {
        settings_.folders = options.folders;
        settings_.threshold = options.threshold;
        settings_.searchType = options.searchType;
        settings_.useDatasetCache = options.useCache;
        settings_.useNotAMatch = options.useNotAMatch;
        settings_.recurse = options.recurse;
        settings_.acceptFilter = std::move(acceptFilter);
        settings_.newOnlyDate = options.newOnlyDate;
        settings_.threadCount = options.threads;
    }
    SearchSettings searchSettings() override { return settings_; }

private:
    SearchSettings settings_;
};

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

// The program waits minutes for a busy cache, which suits a window that
// shows it is busy; a command should say at once that another program holds
// the cache. Briefly asks for the write lock, and lets it go again.
void checkNotLocked() {
    const QByteArray path = QFile::encodeName(Datastore::CacheFileName);
    sqlite3* connection = nullptr;
    if (sqlite3_open_v2(path.constData(), &connection, SQLITE_OPEN_READWRITE, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(connection); // a missing file is made by initializeCache
        return;
    }
    sqlite3_busy_timeout(connection, 3000);
    const int begun = sqlite3_exec(connection, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (begun == SQLITE_OK) {
        sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close(connection);
    if (begun == SQLITE_BUSY) {
        fail(QStringLiteral("the cache %1 is locked by another program (database is locked)")
                 .arg(QFileInfo(Datastore::CacheFileName).absoluteFilePath()));
    }
}

void openCache() {
    checkNotLocked();
    try {
        Datastore::initializeCache();
    } catch (const std::exception& failure) {
        fail(QStringLiteral("cannot use the cache %1: %2")
                 .arg(QFileInfo(Datastore::CacheFileName).absoluteFilePath(),
                      QString::fromUtf8(failure.what())));
    }
}

} // namespace

int searchCommand(const SearchOptions& options, std::FILE* out) {
    checkFolders(options.folders);
    const QString acceptFilter = acceptFilterOf(options);
    try {
        DataDirectory::selectDataDirectory(DataDirectory::Environment::system(options.dataDir));
    } catch (const std::exception& failure) {
        fail(QString::fromUtf8(failure.what()));
    }
    const LanguageScope language;
    openCache();

    Datastore::Drives drives;
    auto shared = std::make_shared<Datastore::Shared>(drives);
    Datastore::Store store(shared);
    GFL::LoaderManager manager;
    CountingLoader loader(manager);
    CollectingReview review;
    ReviewSession session(store, review);
    CliReceiver receiver(session, options.verbose);
    const MessageChannel::Installation installed(receiver);
    Host host(options, acceptFilter);
    SearchDriver driver(host, store, shared, loader, session);

    const InterruptGuard interrupt;
    QElapsedTimer clock;
    clock.start();
    try {
        driver.perform();
    } catch (const Threads::Exception& failure) {
        QCoreApplication::processEvents();
        // The body's own words say what went wrong; the thread report
        // around them only says where.
        const QString reason =
            failure.innerMessage().isEmpty() ? failure.message() : failure.innerMessage();
        fail(reason.simplified());
    }
    QCoreApplication::processEvents(); // the last log lines
    // Files that could not be analysed are left out of the groups; a person
    // should know which, also without the log.
    for (const QString& broken : receiver.brokenFiles()) {
        std::fprintf(stderr, "dorvane-cli: cannot analyse %s\n", qUtf8Printable(broken));
    }

    Report report;
    report.groups = review.takeGroups();
    report.statistics = driver.statistics();
    report.decoded = loader.count();
    report.seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    const QByteArray text = format(report, options.format);
    std::fwrite(text.constData(), 1, static_cast<std::size_t>(text.size()), out);
    std::fflush(out);
    if (InterruptGuard::happened()) {
        std::fprintf(stderr, "dorvane-cli: search aborted\n");
        return 130;
    }
    return 0;
}

} // namespace Cli
