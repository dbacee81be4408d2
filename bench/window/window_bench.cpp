// SPDX-License-Identifier: GPL-3.0-or-later
// The main window under load:
//   prepare DIR  - a data directory with a cache of 100 000 signatures (empty
//                  files in 100 folders, signatures made up, all different)
//                  and 2 000 generated pictures that no cache knows;
//   run DIR      - start to the main window shown (from the process's start),
//                  resident memory of the idle window, and the longest gap
//                  between the ticks of a 10 ms timer on the main thread
//                  during a warm search of the 100 000 files and a cold
//                  search of the 2 000 pictures, both started as Perform
//                  starts them.
// scripts/bench-window.sh runs both under Xvfb.
#include "Dialogs.h"
#include "LogBook.h"
#include "MainThreadMeter.h"
#include "TFormMain.h"

#include "cache/DatastoreDB.h"
#include "cache/Drives.h"
#include "cache/Store.h"
#include "language/LanguageScope.h"

#include <dorvane/core.h>

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int folders = 100;
constexpr int perFolder = 1000;
constexpr int pictures = 2000;

// Signatures made up from the file's number: far apart, so that the warm
// search compares everything and finds next to nothing.
class MadeUpLoader : public Datastore::ImageLoader {
public:
    bool load(TMatrix& entry) override {
        QRandomGenerator random(static_cast<quint32>(qHash(entry.fileName)));
        entry.matrix.aspect = 1.5f;
        for (auto* plane : {entry.matrix.plane0, entry.matrix.plane1, entry.matrix.plane2}) {
            for (int cell = 0; cell < 25; ++cell) {
                plane[cell] = static_cast<std::uint8_t>(random.bounded(256));
            }
        }
        entry.movie = 0;
        entry.valid = 1;
        return true;
    }
};

int prepare(const QString& root) {
    const QString data = root + QStringLiteral("/data");
    QDir().mkpath(data);
    if (coreInit() != 0) {
        return 1;
    }
    std::vector<TMatrix> entries;
    entries.reserve(folders * perFolder);
    for (int f = 0; f < folders; ++f) {
        const QString folder = root + QStringLiteral("/files/%1").arg(f);
        QDir().mkpath(folder);
        for (int i = 0; i < perFolder; ++i) {
            const QString path = folder + QStringLiteral("/picture-%1.jpg").arg(i);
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
            entry.modified = Datastore::fileTimeOf(status.st_mtim);
            entries.push_back(entry);
        }
    }
    const QString cacheFile = data + QStringLiteral("/Cache.db");
    QFile::remove(cacheFile);
    Datastore::initializeCache(cacheFile);
    {
        Datastore::Drives drives;
        Datastore::Store store(drives, cacheFile);
        MadeUpLoader loader;
        Datastore::Getter getter(store.shared(), loader);
        for (TMatrix& entry : entries) {
            getter.get(entry);
        }
    }
    // Pictures with a few coloured shapes each, 640 x 480.
    const QString pictureFolder = root + QStringLiteral("/pictures");
    QDir().mkpath(pictureFolder);
    QRandomGenerator random(2026);
    for (int i = 0; i < pictures; ++i) {
        QImage image(640, 480, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(random.bounded(360), 80, 220));
        QPainter painter(&image);
        for (int shape = 0; shape < 6; ++shape) {
            painter.setBrush(QColor::fromHsv(random.bounded(360), 200, random.bounded(256)));
            painter.drawEllipse(random.bounded(560), random.bounded(400), 40 + random.bounded(200),
                                40 + random.bounded(200));
        }
        painter.end();
        image.save(pictureFolder + QStringLiteral("/picture-%1.jpg").arg(i), "JPEG", 85);
    }
    coreUninit();
    std::printf("prepared %d cached files and %d pictures in %s\n", folders * perFolder, pictures,
                qPrintable(root));
    return 0;
}

// Seconds since the process started, from its start time in the kernel.
double secondsSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
    }
    const double started = std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9 - started;
}

using BenchSupport::GapMeter;

// Nobody is there: every question is answered at once.
class Unattended : public Dialogs {
public:
    void information(QWidget*, const QString&, const QString&) override {}
    void error(QWidget*, const QString&, const QString& text) override {
        std::fprintf(stderr, "error: %s\n", qUtf8Printable(text));
    }
    bool question(QWidget*, const QString&, const QString&, bool) override { return true; }
    std::optional<QString> askText(QWidget*, const QString&, const QString&) override {
        return std::nullopt;
    }
    int runDialog(QDialog&) override { return 0; }
    bool openUrl(const QUrl&) override { return true; }
};

// What the search wrote to the log book, so that the figures can be read
// against what it did (files analysed, groups shown, files that failed).
void printLogSince(const TFormMain& window, qsizetype& seen) {
    const auto* book = window.findChild<const TLogBook*>();
    if (book == nullptr) {
        return;
    }
    const QStringList lines = book->lines();
    for (qsizetype i = seen; i < lines.size(); ++i) {
        std::printf("  | %s\n", qUtf8Printable(lines[i]));
    }
    seen = lines.size();
}

template <class Search>
void measure(const char* what, Search search) {
    QElapsedTimer clock;
    clock.start();
    double longest = 0;
    {
        GapMeter meter;
        search();
        longest = meter.longestMs();
    }
    std::printf("%s: %.1f s, longest main-thread gap %.0f ms\n", what,
                static_cast<double>(clock.elapsed()) / 1000.0, longest);
}

int run(int argc, char** argv, const QString& root) {
    QApplication application(argc, argv);
    Language::ConsoleFailure failure;
    const LanguageScope language(failure);
    Unattended dialogs;
    int status = 0;
    {
        TFormMain::Setup setup;
        setup.dataDirectory = root + QStringLiteral("/data");
        setup.programDirectory = root;
        setup.dialogs = &dialogs;
        TFormMain window(setup);
        window.show();
        while (window.windowHandle() == nullptr || !window.windowHandle()->isExposed()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        }
        QCoreApplication::processEvents();
        std::printf("start to the main window shown: %.3f s (cache of %d signatures)\n",
                    secondsSinceProcessStart(), folders * perFolder);
        BenchSupport::serveFor(2000);
        std::printf("idle window resident: %.1f MiB\n", BenchSupport::statusMiB("VmRSS"));

        qsizetype seen = 0;
        printLogSince(window, seen);
        measure("warm search of 100 000 files",
                [&] { window.dropSearch({root + QStringLiteral("/files")}); });
        printLogSince(window, seen);
        // Copies in a new folder are new to the cache: a cold search each run.
        const QString cold = root + QStringLiteral("/cold");
        QDir(cold).removeRecursively();
        QDir().mkpath(cold);
        const QDir source(root + QStringLiteral("/pictures"));
        for (const QString& name : source.entryList(QDir::Files)) {
            QFile::copy(source.filePath(name), cold + QLatin1Char('/') + name);
        }
        measure("cold search of 2 000 pictures", [&] { window.dropSearch({cold}); });
        printLogSince(window, seen);
    }
    return status;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "prepare") {
        QGuiApplication application(argc, argv);
        return prepare(QString::fromLocal8Bit(argv[2]));
    }
    if (argc == 3 && std::string(argv[1]) == "run") {
        return run(argc, argv, QString::fromLocal8Bit(argv[2]));
    }
    std::fprintf(stderr, "usage: dorvane-bench-window prepare|run DIR\n");
    return 2;
}
