// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/FileDropHandler.h"

#include "Threads/Abort.h"
#include "Threads/Threads.h"
#include "defines/Paths.h"
#include "messages/Messages.h"
#include "search/DirectoryWalk.h"
#include "search/PathPatterns.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

using DirectoryWalk::DirId;
using DirectoryWalk::Entry;
using DirectoryWalk::Kind;

namespace FileCollection {

std::set<QString> extensionSet(const QString& acceptFilter) {
    std::set<QString> extensions;
    const QStringList parts = acceptFilter.split(u'.', Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        extensions.insert(part.toLower());
    }
    return extensions;
}

bool accepted(const QString& path, const std::set<QString>& extensions) {
    if (extensions.empty()) {
        return true;
    }
    // Only the name counts: a dot in a folder name is no extension.
    const QString name = nameOf(path);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot < 0 || dot == name.size() - 1) {
        return false;
    }
    return extensions.count(name.mid(dot + 1).toLower()) != 0;
}

QStringList killDupes(const QStringList& list) {
    QStringList sorted = list;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        const int order = a.compare(b, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    return sorted;
}

} // namespace FileCollection

namespace {

bool aborted() {
    return abortRequested.load(std::memory_order_relaxed);
}

// The settings of one run, fixed at its start.
struct Settings {
    std::set<QString> extensions;
    bool recurse = false;
    int recurseMax = 0;
    bool onlyDirectories = false;
    PathPatterns excluded;
};

// Reads one directory.
class ReadListThread final : public Threads::Thread {
public:
    ReadListThread(QString directory, bool followLink)
        : Thread(QStringLiteral("FileDropHandler::ReadList"), 0), directory_(std::move(directory)),
          followLink_(followLink) {}

    std::vector<Entry> entries;
    DirId id;
    DirectoryWalk::ReadOutcome outcome;

protected:
    std::int32_t execute(void*) override {
        outcome = DirectoryWalk::readDirectory(directory_, followLink_, entries, &id, aborted);
        return 0;
    }

private:
    const QString directory_;
    const bool followLink_;
};

// Sorts paths into files and directories. Input paths (inputs true) are
// cleaned and looked up on disk here; directory entries come with their kind.
class QueryFilesThread final : public Threads::Thread {
public:
    QueryFilesThread(const Settings& settings, std::vector<Entry> entries, bool inputs)
        : Thread(QStringLiteral("FileDropHandler::QueryFiles"), 0), settings_(settings),
          entries_(std::move(entries)), inputs_(inputs) {}

    QStringList files;
    QStringList directories;

protected:
    std::int32_t execute(void*) override {
        for (Entry& entry : entries_) {
            if (inputs_) {
                entry.path = DirectoryWalk::cleanInputPath(entry.path);
                entry.kind = DirectoryWalk::inputKind(entry.path);
            }
            if (entry.kind == Kind::Directory) {
                if (!settings_.excluded.excludesDirectory(entry.path)) {
                    directories.append(entry.path);
                }
            } else if (entry.kind == Kind::File && !settings_.onlyDirectories &&
                       FileCollection::accepted(entry.path, settings_.extensions) &&
                       !settings_.excluded.excludesFile(entry.path)) {
                files.append(entry.path);
            }
            // Missing paths, links to directories, fifos, sockets and devices
            // are left out: the walk does not follow the links, and reading a
            // fifo or a device would hang or never end.
        }
        return 0;
    }

private:
    const Settings settings_;
    std::vector<Entry> entries_;
    const bool inputs_;
};

class KillDupesThread final : public Threads::Thread {
public:
    explicit KillDupesThread(QStringList list)
        : Thread(QStringLiteral("KillDupes"), 0), list(std::move(list)) {}

    QStringList list;

protected:
    std::int32_t execute(void*) override {
        list = FileCollection::killDupes(list);
        return 0;
    }
};

QStringList deduplicated(QStringList list) {
    if (list.isEmpty()) {
        return list;
    }
    auto thread = Threads::Owned<KillDupesThread>::make(std::move(list));
    thread->run();
    return std::move(thread->list);
}

// The recursive walk of one input directory.
class Walker {
public:
    Walker(TFileDropHandler& handler, const Settings& settings)
        : handler_(handler), settings_(settings) {}

    // The files below directory, or nothing when the collection was aborted.
    std::optional<QStringList> recurse(const QString& directory, QStringList& allDirectories,
                                       int depth) {
        const QString dir = DirectoryWalk::withSlash(directory);
        if (aborted()) {
            return std::nullopt;
        }
        if (handler_.OnRecurseDirectory) {
            bool abortAction = false;
            handler_.OnRecurseDirectory(handler_, dir, abortAction);
            if (abortAction) {
                return std::nullopt;
            }
        }
        // Only an input directory may be reached through a link: the person
        // chose it. Below it, links to directories are never followed.
        auto reader = Threads::Owned<ReadListThread>::make(dir, depth == 0);
        reader->run();
        if (aborted()) {
            return std::nullopt;
        }
        // A folder the walk cannot open or list to its end is named, so that
        // nobody takes its files for searched.
        if (reader->outcome.error != 0) {
            postSkipped(
                {directory, SkipReason::FolderNotRead, systemErrorText(reader->outcome.error)});
        }
        // A directory that is one of its own ancestors (a bind mount) would
        // make the walk endless; it is listed by its parent but not read again.
        if (!reader->outcome.opened ||
            std::find(ancestors_.begin(), ancestors_.end(), reader->id) != ancestors_.end()) {
            return QStringList();
        }
        auto query =
            Threads::Owned<QueryFilesThread>::make(settings_, std::move(reader->entries), false);
        query->run();
        QStringList files = std::move(query->files);
        const QStringList subdirectories = std::move(query->directories);
        if (subdirectories.isEmpty()) {
            return files;
        }
        allDirectories.append(subdirectories);
        if (settings_.recurseMax == 0 || depth < settings_.recurseMax - 1) {
            ancestors_.push_back(reader->id);
            for (const QString& subdirectory : subdirectories) {
                std::optional<QStringList> below = recurse(subdirectory, allDirectories, depth + 1);
                if (!below) {
                    return std::nullopt;
                }
                files.append(*below);
            }
            ancestors_.pop_back();
        }
        return files;
    }

private:
    TFileDropHandler& handler_;
    const Settings& settings_;
    std::vector<DirId> ancestors_;
};

// Clears the busy count on every way out, a failure included.
class BusyScope {
public:
    explicit BusyScope(int& busy) : busy_(busy) { ++busy_; }
    ~BusyScope() { --busy_; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

private:
    int& busy_;
};

} // namespace

void TFileDropHandler::ManuallyProcess(const QStringList& paths) {
    if (paths.isEmpty()) {
        return;
    }
    if (OnDropInit) {
        const QStringList copy = paths;
        bool abortAction = false;
        OnDropInit(*this, copy, abortAction);
        if (abortAction) {
            return;
        }
    }
    process(paths);
}

void TFileDropHandler::ManuallyProcess(const QString& path) {
    ManuallyProcess(QStringList{path});
}

void TFileDropHandler::process(const QStringList& paths) {
    if (!OnDropFiles) {
        return;
    }
    const BusyScope busyScope(busy_);
    Settings settings;
    settings.extensions = FileCollection::extensionSet(AcceptFilter);
    settings.recurse = RecurseDirectories;
    settings.recurseMax = std::max(RecurseMax, 0);
    settings.onlyDirectories = OnlyDirectories;
    settings.excluded = PathPatterns(ExcludePatterns);

    std::vector<Entry> inputs;
    inputs.reserve(static_cast<std::size_t>(paths.size()));
    for (const QString& path : paths) {
        inputs.push_back(Entry{path, Kind::Missing});
    }
    auto query = Threads::Owned<QueryFilesThread>::make(settings, std::move(inputs), true);
    query->run();
    QStringList files = std::move(query->files);
    QStringList directories = std::move(query->directories);
    query.reset();

    const QString homeTrash = DirectoryWalk::homeTrashPath();
    directories.removeIf([&homeTrash](const QString& directory) {
        return DirectoryWalk::isSkippedInputFolder(directory, homeTrash);
    });

    QStringList allDirectories = directories;
    if (settings.recurse) {
        Walker walker(*this, settings);
        for (const QString& directory : std::as_const(directories)) {
            std::optional<QStringList> found = walker.recurse(directory, allDirectories, 0);
            if (!found) {
                files.clear();
                allDirectories.clear();
                break;
            }
            files.append(*found);
        }
    }

    files = deduplicated(std::move(files));
    allDirectories = deduplicated(std::move(allDirectories));
    if (!files.isEmpty() || !allDirectories.isEmpty()) {
        OnDropFiles(*this, files, paths, allDirectories);
    }
    if (OnDropFinish) {
        OnDropFinish(*this);
    }
}
