// SPDX-License-Identifier: GPL-3.0-or-later
// File collection: turns the paths a person chose into the files to search and
// the directories visited. Directories are read, entries classified and the
// lists de-duplicated on worker threads that the calling thread runs and waits
// for (Threads::Thread::run keeps the main thread's events going meanwhile).
//
// Events are plain callbacks, raised on the calling thread. Identity of paths
// is exact (case-sensitive); only extensions match ignoring case. Walking
// includes hidden entries, never descends into a symbolic link to a directory
// and never comes back to a directory it is already inside. Input folders that
// are a trash directory or lost+found at a mount root are skipped.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <set>

class TFileDropHandler;

namespace FileCollection {

// The lower-cased extensions of an accept filter written as ".jpg.png"; empty
// parts are dropped.
std::set<QString> extensionSet(const QString& acceptFilter);

// Whether a file's extension (after the last '.' of its name) is in the set,
// ignoring case. An empty set accepts every file.
bool accepted(const QString& path, const std::set<QString>& extensions);

// The list without repeated strings (compared exactly), sorted ignoring case
// with exact order breaking ties, so that names differing only in case sit
// side by side in a fixed order.
QStringList killDupes(const QStringList& list);

} // namespace FileCollection

class TFileDropHandler {
public:
    using DropInitEvent = std::function<void(TFileDropHandler& sender, const QStringList& rawDrop,
                                             bool& abortAction)>;
    using RecurseDirectoryEvent = std::function<void(
        TFileDropHandler& sender, const QString& currentDirectory, bool& abortAction)>;
    using DropFilesEvent =
        std::function<void(TFileDropHandler& sender, const QStringList& files,
                           const QStringList& rawDrop, const QStringList& directories)>;
    using DropFinishEvent = std::function<void(TFileDropHandler& sender)>;

    // Before processing, with a copy of the raw paths; setting abortAction cancels.
    DropInitEvent OnDropInit;
    // For every directory about to be read while recursing (ending with '/');
    // setting abortAction discards the whole collection.
    RecurseDirectoryEvent OnRecurseDirectory;
    // The result; without it nothing is processed.
    DropFilesEvent OnDropFiles;
    // At the end of every processing run that reached the collection step.
    DropFinishEvent OnDropFinish;

    // Accepted extensions as ".jpg.png"; empty accepts every file.
    QString AcceptFilter;
    // Read the input directories and the directories below them.
    bool RecurseDirectories = false;
    // 0: no depth limit; n > 0: the input directory and n - 1 levels below it.
    int RecurseMax = 0;
    // Collect directories only; every file is dropped.
    bool OnlyDirectories = false;
    // Glob patterns of whole paths left out (PathPatterns.h): a matching
    // file is not collected, a matching directory not entered.
    QStringList ExcludePatterns;

    // Processes the paths; an empty list does nothing. The settings are read
    // once at the start, so an event that changes them affects the next run.
    // Polls abortRequested while recursing: an abort discards the result like
    // an abortAction from OnRecurseDirectory. Failures of the worker threads
    // are raised again here (EKnownThreadingException).
    void ManuallyProcess(const QStringList& paths);
    void ManuallyProcess(const QString& path);

    // True while a run is in progress (events may re-enter through run).
    bool busy() const noexcept { return busy_ > 0; }

private:
    void process(const QStringList& paths);

    int busy_ = 0;
};
