// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/SearchDriver.h"

#include "Threads/Abort.h"
#include "cache/CacheWarning.h"
#include "cache/Store.h"
#include "language/Text.h"
#include "language/TextIds.h"
#include "messages/Messages.h"
#include "search/CompCube.h"
#include "search/DirComparator.h"
#include "search/FillSetup.h"
#include "search/MatrixList.h"
#include "search/ResultPresentation.h"

#include <dorvane/core.h>

#include <QCoreApplication>
#include <QScopeGuard>

#include <cmath>
#include <utility>

namespace {

// A language text with its "%s" and "%d" filled in.
QString text(std::int32_t id, const QStringList& values = {}) {
    return fillIn(languageText(id), values);
}

QString number(std::int64_t value) {
    return QString::number(value);
}

// Picks the directory comparator from the search mode. Both plain inclusive and exclusive modes
// share InEx. Both list modes get a List loaded with every folder of the settings, in list order,
// which is why drop() still takes those folders from the settings. Any other mode falls to Normal.
std::unique_ptr<DirComparator::Base> makeComparator(const SearchSettings& settings) {
    switch (settings.mode) {
    case SearchMode::Inclusive:
    case SearchMode::Exclusive:
        return std::make_unique<DirComparator::InEx>();
    case SearchMode::ListInclusive:
    case SearchMode::ListExclusive: {
        auto list = std::make_unique<DirComparator::List>();
        for (const QString& folder : settings.folders) {
            list->addFolder(folder);
        }
        return list;
    }
    default:
        return std::make_unique<DirComparator::Normal>();
    }
}

// Restarts the core library between searches, which gives back what its
// threads kept. Skipped while a decoder that was given up on may still run
// in it: that thread would lose its working memory under its feet.
void reinitializeCore(const Datastore::ImageLoader& loader) {
    // When the loader answers true, the restart is skipped for this search only; the next call
    // asks again.
    if (loader.mayStillRun()) {
        return;
    }
    coreUninit();
    coreInit();
}

// The running flag of the driver, also when a stage raises.
class RunningScope {
public:
    // Sets the flag on construction and clears it on destruction, so running() goes false again
    // even when ManuallyProcess throws.
    explicit RunningScope(bool& running) : running_(running) { running_ = true; }
    ~RunningScope() { running_ = false; }
    RunningScope(const RunningScope&) = delete;
    RunningScope& operator=(const RunningScope&) = delete;

private:
    bool& running_;
};

} // namespace

SearchDriver::SearchDriver(SearchHost& host, Datastore::Store& store,
                           std::shared_ptr<Datastore::Shared> shared,
                           Datastore::ImageLoader& loader, ReviewSession& review)
    : host_(host), store_(store), shared_(std::move(shared)), loader_(loader), review_(review) {
    // The collector's callbacks forward to the driver's stages. The captured this stays valid
    // because dropper_ is a member and is destroyed with the driver.
    dropper_.OnDropInit = [this](TFileDropHandler&, const QStringList&, bool&) { dropInit(); };
    dropper_.OnRecurseDirectory = [this](TFileDropHandler&, const QString& directory,
                                         bool& abortAction) {
        recurseDirectory(directory, abortAction);
    };
    dropper_.OnDropFiles = [this](TFileDropHandler&, const QStringList& files, const QStringList&,
                                  const QStringList& directories) {
        dropFiles(files, directories);
    };
    dropper_.OnDropFinish = [this](TFileDropHandler&) { dropFinish(); };
}

SearchDriver::~SearchDriver() = default;

// Both refusals return before settings_ is written, so a running search keeps its settings.
void SearchDriver::perform(const SearchSettings& settings) {
    if (running_ || settings.folders.isEmpty()) {
        return;
    }
    settings_ = settings;
    start(settings_.folders);
}

// Unlike perform, an empty item list is only refused in start, after settings_ has already been
// replaced.
void SearchDriver::drop(const SearchSettings& settings, const QStringList& items) {
    if (running_) {
        return;
    }
    settings_ = settings;
    start(items);
}

void SearchDriver::abort() {
    // Only raises the flag. recurseDirectory hands it to the collector, dropFiles checks it
    // between stages, and dropFinish clears it.
    abortRequested = true;
}

void SearchDriver::start(const QStringList& items) {
    if (running_ || items.isEmpty()) {
        return;
    }
    // The collector calls dropInit, dropFiles and dropFinish from inside ManuallyProcess, so the
    // flag covers the whole search.
    const RunningScope running(running_);
    dropper_.AcceptFilter = settings_.acceptFilter;
    dropper_.ExcludePatterns = settings_.exclude;
    dropper_.RecurseDirectories = true;
    dropper_.RecurseMax = settings_.recurse ? 0 : 1;
    try {
        dropper_.ManuallyProcess(items);
    } catch (...) {
        // A collector failure ends the run before drop finish could clear the
        // request; the next search must not start aborted.
        abortRequested = false;
        sendStatusText(QString());
        throw;
    }
}

void SearchDriver::dropInit() {
    // Clears the last search's failure and figures before the host hears of the start. The
    // FastStep series is cleared per search, as the presentation expects.
    pendingError_.reset();
    statistics_ = SearchStatistics{};
    host_.searchStarted();
    review_.fastStep().clear();
    // The filling stage already reads and writes the cache, so the choice
    // must be in place before it, not only before the comparison.
    store_.setUseDatasetCache(settings_.useDatasetCache);
    store_.setUseNotAMatch(settings_.useNotAMatch);
    store_.setRescan(settings_.rescan);
}

void SearchDriver::recurseDirectory(const QString& directory, bool& abortAction) {
    // Each directory read refreshes the busy text and passes the stop request back, so a stop
    // during collection ends the walk at the next directory.
    sendStatusText(text(TextId::ReadingDirectory, {directory}));
    abortAction = abortRequested;
}

void SearchDriver::dropFiles(const QStringList& files, const QStringList& directories) {
    // When nothing was collected, the return skips the counters and the cache update, and the
    // statistics keep the zeros set in dropInit.
    statistics_.filesFound = static_cast<std::int32_t>(files.size());
    if (files.isEmpty()) {
        postLogLine(text(TextId::NoProcessableFiles));
        host_.setStatusPanel(StatusPanel::Outcome, text(TextId::NoProcessableFiles));
        return;
    }
    // The comparator is declared before list, which is built on it, so it is destroyed after list.
    std::unique_ptr<DirComparator::Base> comparator = makeComparator(settings_);
    MatrixList list(*comparator);
    list.reserve(static_cast<std::size_t>(files.size()));

    const std::int64_t maximum = files.size();
    sendProgressReset(maximum);
    // The bar's maximum as it stands: the comparison engine sets its own.
    std::int64_t barMaximum = maximum;
    postLogLine(text(TextId::ProcessingFiles, {number(files.size())}));

    if (!abortRequested) {
        // A fill failure is kept and also raises the stop request. The comparison and the cache
        // update are then skipped, while the log lines and counters below still run.
        try {
            FillSetup setup{shared_, loader_, settings_.threadCount};
            list.fill(files, setup);
        } catch (const std::exception& failure) {
            keepError(failure);
        }
    }
    postLogLine(text(TextId::FilesAnalysed));
    // Counts the entries the fill kept, which can be fewer than filesFound.
    statistics_.filesAnalysed = static_cast<std::int32_t>(list.count());

    // Reset even when no comparison follows, so the figures copied below belong to this search: a
    // failed fill reports 0 pairs shown.
    review_.resetCounters();
    if (!abortRequested) {
        if (list.count() == 0) {
            postLogLine(text(TextId::NoProcessableFiles));
            host_.setStatusPanel(StatusPanel::Outcome, text(TextId::NoProcessableFiles));
        } else {
            try {
                const std::int32_t mode = searchModeCode(settings_.mode);
                TThreadPrefetcher prefetcher(list, mode,
                                             static_cast<std::uint32_t>(settings_.threshold),
                                             settings_.newOnlyDate, settings_.threadCount);
                // Also when the stage fails after a reset of its own.
                const auto readMaximum = qScopeGuard([&] {
                    // A negative value means the comparison never reset the bar, so the file count
                    // stays the maximum. For example, with 500 files and an engine reset to 1200,
                    // the final step below uses 1200.
                    if (prefetcher.lastProgressMaximum() >= 0) {
                        barMaximum = prefetcher.lastProgressMaximum();
                    }
                });
                postLogLine(languageText(TextId::SearchTypeLabel) + QLatin1Char(' ') +
                            number(mode));
                // Restarting just before the comparison gives back what the fill stage's threads
                // kept.
                reinitializeCore(loader_);
                prefetcher.run();
                // Read only after a successful run; on failure groupsFound stays 0.
                statistics_.groupsFound = static_cast<std::int32_t>(prefetcher.groupCount());
                sendStatusText(QString());
            } catch (const std::exception& failure) {
                keepError(failure);
                sendStatusText(QString());
            }
        }
    }

    postProgressStep(barMaximum, false);
    host_.setStatusPanel(StatusPanel::Percent,
                         number(maximum > 0 ? maximum * 100 / maximum : 0) + QLatin1Char('%'));

    // The session counts while showResultGroup runs during the comparison, so the totals are
    // copied only once it is over.
    const SearchCounters& counters = review_.counters();
    statistics_.pairsShown = counters.pairsShown;
    statistics_.filesDeleted = counters.filesDeleted;
    statistics_.filesAutoDeleted = counters.filesAutoDeleted;
    statistics_.filesSwapped = counters.filesSwapped;
    statistics_.skippedByNotAMatch = counters.skippedByNotAMatch;
    postLogLine(text(TextId::PairsShown, {number(counters.pairsShown)}));
    postLogLine(text(TextId::FileCounters,
                     {number(counters.filesDeleted), number(counters.filesAutoDeleted),
                      number(counters.filesSwapped)}));
    postLogLine(text(TextId::SkippedByNotAMatch, {number(counters.skippedByNotAMatch)}));

    // keepError also raises the stop request, so a failed stage skips the cache update just like a
    // stop does.
    if (!abortRequested) {
        updateCache(directories);
    }
    list.clear();
}

void SearchDriver::updateCache(const QStringList& directories) {
    sendStatusText(text(TextId::WaitForCacheUpdate));
    try {
        auto updator = Threads::Owned<Datastore::CacheUpdator>::make(shared_, directories);
        updator->run();
    } catch (const std::exception& failure) {
        // The search ran to its end and its groups were shown: only the
        // folder stamps are missing. That is a warning, not a failed search.
        const auto* known = dynamic_cast<const Threads::Exception*>(&failure);
        // Prefers the inner message, then the exception's own message, then what() for other
        // exception types.
        QString reason = known != nullptr ? known->innerMessage() : QString();
        if (reason.isEmpty()) {
            reason = known != nullptr ? known->message() : QString::fromUtf8(failure.what());
        }
        postLogLine(Datastore::warningLine(
            QStringLiteral("the cache could not be updated (%1); the results of this search "
                           "stand")
                .arg(reason.simplified())));
    }
}

void SearchDriver::dropFinish() {
    // Dispatches the messages still queued from the stages before the final status texts are set.
    QCoreApplication::processEvents();
    sendStatusText(QString());
    const QString finished = text(TextId::ComparisonFinished);
    host_.setStatusPanel(StatusPanel::Outcome, finished);
    // Recorded before the flag is cleared; it is also true after a kept failure.
    statistics_.aborted = abortRequested;
    if (abortRequested) {
        postLogLine(text(TextId::Aborted));
    }
    host_.searchFinished(statistics_.aborted, finished);
    // Cleared after the host is told, so the next search does not start stopped.
    abortRequested = false;
    reinitializeCore(loader_);
    // Raised last, after the host has been told and the flag cleared, so the search's end and its
    // statistics stand even when perform raises.
    if (pendingError_) {
        throw Threads::Exception(pendingError_->message(), pendingError_->innerMessage(),
                                 SourcePosition{"Form_Main", 1340});
    }
}

void SearchDriver::keepError(const std::exception& failure) {
    // Keeps only the latest failure. A Threads::Exception is cloned with its inner message, and
    // any other std::exception is wrapped from what().
    if (const auto* known = dynamic_cast<const Threads::Exception*>(&failure)) {
        pendingError_ = known->clone();
    } else {
        pendingError_ = std::make_unique<Threads::Exception>(QString::fromUtf8(failure.what()),
                                                             QString(), SourcePosition::here());
    }
    abortRequested = true;
}
