// SPDX-License-Identifier: GPL-3.0-or-later
// One scan as a search runs it, without the comparison: collects the files of
// the folders given (recursively, JPEG only), then fills a signature list
// through the cache in DATA/Cache.db and the image loader service, and
// prints what it took.
//
//   dorvane-bench-scan --data DIR [--threads N] FOLDER...
//
// Output, one "name: value" a line: files, entries, collect seconds, fill
// seconds, total seconds, files per second (fill alone and end to end), and
// the process's peak resident memory (getrusage ru_maxrss) in MiB.
// Threads 0 (the default) takes the program's default thread count.
#include "cache/DatastoreDB.h"
#include "cache/Drives.h"
#include "cache/Store.h"
#include "defines/ThreadCount.h"
#include "gfl/LoaderManager.h"
#include "messages/ConsoleReceiver.h"
#include "messages/MessageChannel.h"
#include "search/DirComparator.h"
#include "search/FileDropHandler.h"
#include "search/MatrixList.h"

#include <dorvane/core.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include <sys/resource.h>

namespace {

// Every entry in one group: the scan does not depend on the search mode.
class OneGroup : public DirComparator::Base {
public:
    void assignKey(TMatrix& entry) override { entry.dirKey = 0; }
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double peakResidentMiB() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // KiB on Linux
}

[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: dorvane-bench-scan --data DIR [--threads N] FOLDER...\n");
    std::exit(2);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QString dataDir;
    int threads = 0;
    QStringList folders;
    const QStringList arguments = application.arguments();
    for (qsizetype index = 1; index < arguments.size(); ++index) {
        const QString& argument = arguments[index];
        if (argument == QStringLiteral("--data") && index + 1 < arguments.size()) {
            dataDir = arguments[++index];
        } else if (argument == QStringLiteral("--threads") && index + 1 < arguments.size()) {
            threads = arguments[++index].toInt();
        } else if (argument.startsWith(QStringLiteral("--"))) {
            usage();
        } else {
            folders.append(QFileInfo(argument).absoluteFilePath());
        }
    }
    if (dataDir.isEmpty() || folders.isEmpty()) {
        usage();
    }
    if (coreInit() != 0 || !QDir().mkpath(dataDir)) {
        std::fprintf(stderr, "dorvane-bench-scan: cannot start\n");
        return 1;
    }
    ConsoleReceiver console(stderr, false);
    MessageChannel::Installation installed(console);
    try {
        const QString cacheFile = QDir(dataDir).absoluteFilePath(Datastore::CacheFileName);
        Datastore::initializeCache(cacheFile);
        Datastore::Drives drives;
        Datastore::Store store(drives, cacheFile);
        GFL::LoaderManager loader;

        const auto start = std::chrono::steady_clock::now();
        QStringList files;
        TFileDropHandler collector;
        collector.RecurseDirectories = true;
        collector.AcceptFilter = QStringLiteral(".jpg.jpeg");
        collector.OnDropFiles = [&files](TFileDropHandler&, const QStringList& found,
                                         const QStringList&, const QStringList&) { files = found; };
        collector.ManuallyProcess(folders);
        const double collect = secondsSince(start);

        const auto filling = std::chrono::steady_clock::now();
        OneGroup comparator;
        MatrixList list(comparator);
        list.reserve(static_cast<std::size_t>(files.size()));
        list.fill(files, FillSetup{store.shared(), loader, threads});
        const double fill = secondsSince(filling);
        const double total = secondsSince(start);

        std::printf("files: %lld\n", static_cast<long long>(files.size()));
        std::printf("entries: %zu\n", list.count());
        std::printf("threads: %d\n", threads > 0 ? threads : defaultThreadCount());
        std::printf("collect seconds: %.3f\n", collect);
        std::printf("fill seconds: %.3f\n", fill);
        std::printf("total seconds: %.3f\n", total);
        std::printf("fill files/s: %.0f\n", files.size() / fill);
        std::printf("total files/s: %.0f\n", files.size() / total);
        std::printf("peak RSS MiB: %.1f\n", peakResidentMiB());
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "dorvane-bench-scan: %s\n", failure.what());
        coreUninit();
        return 1;
    }
    coreUninit();
    return 0;
}
