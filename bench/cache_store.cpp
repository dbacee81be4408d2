// SPDX-License-Identifier: GPL-3.0-or-later
// The signature store over 100 000 files in a temporary folder (100 folders
// of 1000 empty files, on the machine's real volume table):
//   write  - 100 000 misses whose signatures go through the shared queue
//            (a stand-in loader fills them, so only the store is measured);
//   lookup - 100 000 warm get hits on one connection;
//   purge  - a purge of the unchanged files (worker and compaction).
// Usage: dorvane-bench-cache-store [folder]   (default: the temp folder)
#include "cache/Purger.h"
#include "cache/Store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int folders = 100;
constexpr int perFolder = 1000;

// Gives every entry a fixed aspect of 1.5, puts the low byte of its size in the first cell of
// plane 0 (0 here, as every file is empty), marks it a still picture and reports success, so no
// picture is decoded.
class StandInLoader : public Datastore::ImageLoader {
public:
    bool load(TMatrix& entry) override {
        entry.matrix.aspect = 1.5f;
        entry.matrix.plane0[0] = static_cast<std::uint8_t>(entry.size);
        entry.movie = 0;
        return true;
    }
};

// Answers Skip to every volume choice and declines every cache deletion, so the purge never waits
// for a person.
class NoQuestions : public Datastore::CacheHost {
public:
    Datastore::VolumeAnswer chooseVolume(const QString&,
                                         const std::vector<Datastore::Drives::Drive>&,
                                         Datastore::Drives::Drive&) override {
        return Datastore::VolumeAnswer::Skip;
    }
    bool confirmDeleteCache(const QString&, const QString&) override { return false; }
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // The XXXXXX is replaced with random characters; the folder and all files made in it go away
    // when temp is destroyed.
    QTemporaryDir temp(argc > 1 ? QString::fromLocal8Bit(argv[1]) + "/store-bench-XXXXXX"
                                : QDir::tempPath() + "/store-bench-XXXXXX");
    if (!temp.isValid() || coreInit() != 0) {
        std::fprintf(stderr, "cannot prepare\n");
        return 1;
    }
    std::vector<TMatrix> entries;
    entries.reserve(folders * perFolder);
    for (int f = 0; f < folders; ++f) {
        const QString folder = temp.path() + QStringLiteral("/pics/%1").arg(f);
        QDir().mkpath(folder);
        for (int i = 0; i < perFolder; ++i) {
            const QString path = folder + QStringLiteral("/picture-%1.jpg").arg(i);
            // O_CREAT without O_TRUNC makes an empty file; fstat of the open descriptor then gives
            // the size and time the store will see.
            const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY, 0644);
            if (fd < 0) {
                std::perror("open");
                return 1;
            }
            struct stat status {};
            ::fstat(fd, &status);
            ::close(fd);
            TMatrix entry;
            entry.setPath(path);
            entry.size = status.st_size;
            // Size and modified time are taken from the same fstat, so the purge later finds each
            // file unchanged.
            entry.modified = Datastore::fileTimeOf(status.st_mtim);
            entries.push_back(entry);
        }
    }
    const QString cacheFile = temp.path() + "/Cache.db";
    Datastore::initializeCache(cacheFile);
    Datastore::Drives drives;
    auto store = std::make_unique<Datastore::Store>(drives, cacheFile);
    StandInLoader loader;

    // The braces end the Getter inside the timed span, so the work of its destruction counts
    // toward the write time.
    auto start = std::chrono::steady_clock::now();
    {
        Datastore::Getter getter(store->shared(), loader);
        for (TMatrix& entry : entries) {
            getter.get(entry);
        }
    }
    const double write = secondsSince(start);

    int hits = 0;
    start = std::chrono::steady_clock::now();
    {
        Datastore::Getter getter(store->shared(), loader);
        for (TMatrix& entry : entries) {
            // A hit needs both a true result and a nonzero cacheId; 100 000 entries that all hit
            // give hits = 100 000.
            hits += getter.get(entry) && entry.cacheId != 0 ? 1 : 0;
        }
    }
    const double lookup = secondsSince(start);

    NoQuestions host;
    start = std::chrono::steady_clock::now();
    // With nothing changed on disk, a correct purge removes no rows; the time covers the worker
    // and the compaction.
    const auto result = Datastore::purge(*store, host);
    const double purge = secondsSince(start);

    std::printf("files: %zu (cache %s)\n", entries.size(), qPrintable(cacheFile));
    std::printf("write through queue: %.3f s (%.0f per second)\n", write, entries.size() / write);
    std::printf("warm lookups: %d hits in %.3f s (%.0f per second)\n", hits, lookup, hits / lookup);
    std::printf("purge of unchanged files: %.3f s, %lld purged, completed %d\n", purge,
                static_cast<long long>(result.purged), result.completed ? 1 : 0);
    // The store is released before coreUninit, the reverse of the order in which they were set up.
    store.reset();
    coreUninit();
    // Exit code 0 only when every entry hit and nothing was purged; for example 99 999 hits, or
    // one purged row, give 1.
    return hits == static_cast<int>(entries.size()) && result.purged == 0 ? 0 : 1;
}
