// SPDX-License-Identifier: GPL-3.0-or-later
// The spine of a search: folders in, collection, signatures, comparison with
// review of every group, statistics, cache update, and the report at the end.
//
// The driver runs on the main thread. Its stages run on worker threads that it
// waits for while events keep being dispatched (Threads::Thread::run), so the
// workers' messages (progress, busy texts, groups to review) reach the
// installed message receiver meanwhile. The driver talks to the person only
// through that receiver and through its host.
#pragma once

#include "Threads/Exceptions.h"
#include "model/SearchMode.h"
#include "search/FileDropHandler.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace Datastore {
class ImageLoader;
class Shared;
class Store;
} // namespace Datastore
class ReviewSession;

// What one search uses, given when it starts.
struct SearchSettings {
    QStringList folders;         // the folder list, in list order
    std::int32_t threshold = 35; // 0 ... 100
    SearchMode mode = SearchMode::Normal;
    bool useDatasetCache = true;  // read and write signatures in the cache
    bool useNotAMatch = true;     // honour and record not-a-match decisions
    bool rescan = false;          // read no cached signature: analyse every file again
    bool recurse = true;          // read the folders below the listed ones
    QString acceptFilter;         // ".jpg.png..."; empty accepts every file
    std::int64_t newOnlyDate = 0; // file time; 0 compares all files as first file
    std::int32_t threadCount = 0; // 0: the default for this machine
    bool autoDelete = false;      // run the deletion rules before showing a group
    QStringList exclude;          // glob patterns of paths left out (PathPatterns.h)
};

// The two panels of the status bar.
enum class StatusPanel : std::int32_t {
    Outcome = 0, // what happened
    Percent = 1, // how much is done
};

// What the main window, the command line or a test shows of a search.
class SearchHost {
public:
    virtual ~SearchHost() = default;
    // The search started (show the Abort button, an indeterminate progress).
    virtual void searchStarted() {}
    virtual void setStatusPanel(StatusPanel panel, const QString& text) {
        (void)panel;
        (void)text;
    }
    // The search ended; `aborted` or else `message` is the completion text.
    virtual void searchFinished(bool aborted, const QString& message) {
        (void)aborted;
        (void)message;
    }
};

// The figures of the last search, for the log and the command line.
struct SearchStatistics {
    std::int32_t filesFound = 0;    // collected files
    std::int32_t filesAnalysed = 0; // entries with a signature
    std::int32_t groupsFound = 0;   // groups the comparison found
    std::int32_t pairsShown = 0;
    std::int32_t filesDeleted = 0;
    std::int32_t filesAutoDeleted = 0;
    std::int32_t filesSwapped = 0;
    std::int32_t skippedByNotAMatch = 0;
    bool aborted = false;
};

class SearchDriver {
public:
    // Everything given must outlive the driver. The review session receives
    // the groups through the message receiver, keeps the counters and the
    // series stepped over.
    SearchDriver(SearchHost& host, Datastore::Store& store,
                 std::shared_ptr<Datastore::Shared> shared, Datastore::ImageLoader& loader,
                 ReviewSession& review);
    ~SearchDriver();
    SearchDriver(const SearchDriver&) = delete;
    SearchDriver& operator=(const SearchDriver&) = delete;

    // Searches the settings' folder list; nothing happens when it is empty.
    // Raises, once the search has ended, the failure that ended a stage.
    void perform(const SearchSettings& settings);
    // Searches exactly the given files and folders (dropped on the window);
    // the list modes still take their folders from the settings.
    void drop(const SearchSettings& settings, const QStringList& items);
    // Asks the running search to stop at its next check.
    void abort();

    bool running() const noexcept { return running_; }
    const SearchStatistics& statistics() const noexcept { return statistics_; }
    // The failure that ended the last search's fill or comparison stage.
    const Threads::Exception* pendingError() const noexcept { return pendingError_.get(); }

private:
    void start(const QStringList& items);
    void dropInit();
    void recurseDirectory(const QString& directory, bool& abortAction);
    void dropFiles(const QStringList& files, const QStringList& directories);
    void dropFinish();
    void keepError(const std::exception& failure);
    void updateCache(const QStringList& directories);

    SearchHost& host_;
    Datastore::Store& store_;
    std::shared_ptr<Datastore::Shared> shared_;
    Datastore::ImageLoader& loader_;
    ReviewSession& review_;
    TFileDropHandler dropper_;
    SearchSettings settings_;
    SearchStatistics statistics_;
    std::unique_ptr<Threads::Exception> pendingError_;
    bool running_ = false;
};
