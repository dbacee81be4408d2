// SPDX-License-Identifier: GPL-3.0-or-later
// The compare window with camera-sized pictures:
//   prepare DIR  - four 6000 x 4000 JPEG files (quality 90) made from the
//                  test photographs, scaled up with noise so that they
//                  compress like photographs;
//   run DIR      - for each figure one line a run and the median of the runs
//                  (DORVANE_BENCH_REPEAT, default 5):
//                  * a group of two shown as the main window shows it
//                    (CompareReview::show) until both thumbnails are painted;
//                  * choosing another of three candidates until the new right
//                    thumbnail is painted;
//                  * ButtonFull until both full-size views show their pictures;
//                  * a group whose candidate is a 4 GiB file (a picture's
//                    bytes and a sparse tail, made and removed here): the
//                    longest gap between the ticks of a 10 ms timer on the
//                    main thread until its checksum is shown.
// "Painted" is a paint event of the label after its new pixmap was set, so
// that the figures include the real drawing; scripts/bench-compare-window.sh
// runs it under Xvfb.
#include "MainThreadMeter.h"
#include "compare/CompareHost.h"
#include "compare/CompareReview.h"
#include "compare/PictureLoad.h"
#include "compare/TFormCompareImages.h"

#include "Threads/Exceptions.h"
#include "language/LanguageScope.h"

#include <dorvane/core.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScrollArea>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int PictureWidth = 6000;
constexpr int PictureHeight = 4000;
constexpr qint64 LargeFileSize = qint64(4) << 30;
// Only stops a run whose answer never comes.
constexpr int GiveUpMs = 120000;

const char* const sources[] = {"photo-aqua.jpg", "photo-garden.jpg", "photo-lady-bird.jpg",
                               "photo-yellow-flower.jpg"};

QString picturePath(const QString& root, int n) {
    return root + QStringLiteral("/picture-%1.jpg").arg(n);
}

// Each channel moved by up to +-12 at random, so that the enlarged picture
// keeps the fine detail of a camera file instead of compressing like a blur.
void addNoise(QImage& image, quint32 seed) {
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const quint32 r = random.generate();
            const auto move = [r](int value, int shift) {
                return std::clamp(value + static_cast<int>((r >> shift) % 25) - 12, 0, 255);
            };
            const QRgb pixel = line[x];
            line[x] = qRgb(move(qRed(pixel), 0), move(qGreen(pixel), 8), move(qBlue(pixel), 16));
        }
    }
}

int prepare(const QString& root) {
    QDir().mkpath(root);
    int n = 0;
    for (const char* source : sources) {
        const QImage photo(QStringLiteral(DORVANE_BENCH_PHOTOS "/") + QLatin1String(source));
        if (photo.isNull()) {
            std::fprintf(stderr, "cannot read %s\n", source);
            return 1;
        }
        QImage picture = photo.convertToFormat(QImage::Format_RGB32)
                             .scaled(PictureWidth, PictureHeight, Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation);
        addNoise(picture, static_cast<quint32>(2026 + n));
        const QString path = picturePath(root, n);
        if (!picture.save(path, "JPEG", 90)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
        std::printf("%s: %d x %d, %.1f MB\n", qPrintable(path), PictureWidth, PictureHeight,
                    static_cast<double>(QFile(path).size()) / 1e6);
        ++n;
    }
    return 0;
}

// The compare window's requests, kept for the end of the run.
class RecorderHost final : public CompareHost {
public:
    void inform(const QString&) override { ++informed; }
    void logLine(const QString& text) override { logged.append(text); }
    void openFile(const OpenFileRequest&) override {}
    void reportError(const Threads::Exception& error) override { errors.append(error.message()); }

    int informed = 0;
    QStringList logged;
    QStringList errors;
};

using BenchSupport::GapMeter;
using BenchSupport::nowMs;
using BenchSupport::serveFor;

// When a label is first painted showing a pixmap other than the one it had
// when armed. Being the label's latest event filter, it sees the paint event
// just before the label draws; the flush to the screen follows in the same
// repaint.
class PaintWatch final : public QObject {
public:
    explicit PaintWatch(QLabel* label) : label_(label) {
        label_->installEventFilter(this);
        arm();
    }
    void arm() {
        old_ = label_->pixmap().cacheKey();
        paintedAt_.reset();
    }
    std::optional<double> paintedAt() const { return paintedAt_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == label_ && event->type() == QEvent::Paint && !paintedAt_) {
            const QPixmap pixmap = label_->pixmap();
            if (!pixmap.isNull() && pixmap.cacheKey() != old_) {
                paintedAt_ = nowMs();
            }
        }
        return false;
    }

private:
    QLabel* label_;
    qint64 old_ = 0;
    std::optional<double> paintedAt_;
};

// Serves events until done() holds; false when it did not within GiveUpMs.
// Sleeps between events: a spinning wait would take a core from the window's
// workers.
bool waitUntil(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    // Wakes the wait when nothing else would (a state changed by a thread).
    QTimer wake;
    wake.start(20);
    while (!done()) {
        if (waited.elapsed() > GiveUpMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

template <class Widget>
Widget* child(QWidget& window, const char* name) {
    auto* found = window.findChild<Widget*>(QString::fromLatin1(name));
    if (found == nullptr) {
        std::fprintf(stderr, "the compare window has no %s\n", name);
        std::exit(1);
    }
    return found;
}

// Entries of the files, with stable addresses.
class Files {
public:
    TMatrix& entry(const QString& path) {
        TMatrix& made = entries_.emplace_back();
        made.setPath(path);
        made.valid = 1;
        return made;
    }

private:
    std::deque<TMatrix> entries_;
};

struct Shown {
    double startedAt = 0; // when CompareReview::show was called
};

// One group's review as the main window runs it: CompareReview::show, then
// finish. opened runs as soon as the window exists (before it is shown),
// during once the window's loop serves events; the review ends with Next
// when during returns.
void reviewGroup(RecorderHost& host, TMatrix& first, TMResList matches, Shown& shown,
                 const std::function<void(TFormCompareImages&)>& opened,
                 const std::function<void(TFormCompareImages&)>& during) {
    CompareReview review(host, CompareOptions{}, nullptr);
    review.onWindow = [&](TFormCompareImages& window) {
        opened(window);
        QTimer::singleShot(0, &window, [&window, &during] {
            during(window);
            window.perform(CompareAction::Next);
        });
    };
    shown.startedAt = nowMs();
    review.show(first, matches, false);
    review.finish();
    // Thumbnails still loading use the library and the disk.
    waitForPictureLoads(-1);
    QThreadPool::globalInstance()->waitForDone();
    serveFor(200);
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void printMedian(const char* what, const std::vector<double>& values, const char* unit,
                 const char* target) {
    std::printf("%s: median %.1f %s of %zu runs (target %s)\n", what, median(values), unit,
                values.size(), target);
    std::fflush(stdout);
}

struct Bench {
    QString root;
    int repeat = 5;
    RecorderHost host;
    Files files;
    QSize thumbnailBox;

    void showGroup();
    void switchCandidates();
    void fullSize();
    void largeFile();
    void thumbnailAlone();
};

void Bench::showGroup() {
    std::vector<double> figures;
    for (int run = 1; run <= repeat; ++run) {
        Shown shown;
        std::unique_ptr<PaintWatch> left;
        std::unique_ptr<PaintWatch> right;
        double thumbnails = -1;
        double gap = 0;
        double gapEnd = 0;
        std::optional<GapMeter> meter;
        meter.emplace();
        reviewGroup(
            host, files.entry(picturePath(root, 0)), {{&files.entry(picturePath(root, 1)), 3}},
            shown,
            [&](TFormCompareImages& window) {
                left = std::make_unique<PaintWatch>(child<QLabel>(window, "Small1"));
                right = std::make_unique<PaintWatch>(child<QLabel>(window, "Small2"));
                // As the window asks for its thumbnails.
                thumbnailBox = child<QLabel>(window, "Small1")->size() - QSize(2, 2);
            },
            [&](TFormCompareImages&) {
                if (waitUntil([&] { return left->paintedAt() && right->paintedAt(); })) {
                    thumbnails =
                        std::max(*left->paintedAt(), *right->paintedAt()) - shown.startedAt;
                }
                gap = meter->longestMs();
                gapEnd = meter->longestEndedAt() - shown.startedAt;
            });
        meter.reset();
        if (thumbnails < 0) {
            std::printf("show to both thumbnails painted: no answer\n");
            continue;
        }
        std::printf("show to both thumbnails painted: %.1f ms (left %.1f, right %.1f; longest "
                    "main-thread gap %.1f ms, ended %.1f ms after show)\n",
                    thumbnails, *left->paintedAt() - shown.startedAt,
                    *right->paintedAt() - shown.startedAt, gap, gapEnd);
        figures.push_back(thumbnails);
    }
    printMedian("show to both thumbnails painted, 2 x 24 MP", figures, "ms", "<= 200 ms");
}

void Bench::switchCandidates() {
    std::vector<double> figures;
    Shown shown;
    TMatrix& first = files.entry(picturePath(root, 0));
    TMResList candidates;
    for (int n = 1; n <= 3; ++n) {
        candidates.push_back({&files.entry(picturePath(root, n)), n});
    }
    std::unique_ptr<PaintWatch> left;
    std::unique_ptr<PaintWatch> right;
    reviewGroup(
        host, first, candidates, shown,
        [&](TFormCompareImages& window) {
            left = std::make_unique<PaintWatch>(child<QLabel>(window, "Small1"));
            right = std::make_unique<PaintWatch>(child<QLabel>(window, "Small2"));
        },
        [&](TFormCompareImages& window) {
            if (!waitUntil([&] { return left->paintedAt() && right->paintedAt(); })) {
                std::printf("candidate switch: the first thumbnails never came\n");
                return;
            }
            // The previews and the first checksums settle first.
            waitForPictureLoads(-1);
            QThreadPool::globalInstance()->waitForDone();
            serveFor(500);
            for (int run = 1; run <= repeat; ++run) {
                const std::size_t next = (window.currentCandidate().value_or(0) + 1) % 3;
                right->arm();
                const double started = nowMs();
                window.selectCandidate(next);
                const double returned = nowMs();
                if (!waitUntil([&] { return right->paintedAt().has_value(); })) {
                    std::printf("candidate switch: no answer\n");
                    return;
                }
                const double painted = *right->paintedAt() - started;
                std::printf("candidate switch to #%zu until the right thumbnail is painted: "
                            "%.1f ms (selectCandidate returned after %.1f ms)\n",
                            next + 1, painted, returned - started);
                figures.push_back(painted);
                waitForPictureLoads(-1);
                QThreadPool::globalInstance()->waitForDone();
                serveFor(300);
            }
        });
    printMedian("candidate switch, 3 x 24 MP", figures, "ms", "<= 150 ms");
}

void Bench::fullSize() {
    std::vector<double> placed;
    std::vector<double> painted;
    bool measurable = true;
    for (int run = 1; run <= repeat && measurable; ++run) {
        Shown shown;
        std::unique_ptr<PaintWatch> small1;
        std::unique_ptr<PaintWatch> small2;
        reviewGroup(
            host, files.entry(picturePath(root, 2)), {{&files.entry(picturePath(root, 3)), 4}},
            shown,
            [&](TFormCompareImages& window) {
                small1 = std::make_unique<PaintWatch>(child<QLabel>(window, "Small1"));
                small2 = std::make_unique<PaintWatch>(child<QLabel>(window, "Small2"));
            },
            [&](TFormCompareImages& window) {
                if (!waitUntil([&] { return small1->paintedAt() && small2->paintedAt(); })) {
                    std::printf("full size: the thumbnails never came\n");
                    return;
                }
                waitForPictureLoads(-1);
                QThreadPool::globalInstance()->waitForDone();
                serveFor(300);
                auto* button = child<QPushButton>(window, "ButtonFull");
                if (!button->isEnabled()) {
                    measurable = false;
                    return;
                }
                QLabel* fulls[] = {child<QLabel>(window, "Full1"), child<QLabel>(window, "Full2")};
                QScrollArea* boxes[] = {child<QScrollArea>(window, "ScrollBox1"),
                                        child<QScrollArea>(window, "ScrollBox2")};
                const PaintWatch full1(fulls[0]);
                const PaintWatch full2(fulls[1]);
                const auto shows = [&] {
                    return !fulls[0]->pixmap().isNull() && !fulls[1]->pixmap().isNull() &&
                           boxes[0]->isVisible() && boxes[1]->isVisible();
                };
                // The click may serve events until the pictures are placed:
                // a fine timer notices the moment inside it.
                std::optional<double> placedAt;
                QTimer poll;
                poll.setTimerType(Qt::PreciseTimer);
                QObject::connect(&poll, &QTimer::timeout, [&] {
                    if (!placedAt && shows()) {
                        placedAt = nowMs();
                    }
                });
                poll.start(1);
                const double started = nowMs();
                button->click();
                if (!waitUntil([&] {
                        if (!placedAt && shows()) {
                            placedAt = nowMs();
                        }
                        return placedAt && full1.paintedAt() && full2.paintedAt();
                    })) {
                    std::printf("full size: no answer (%s)\n",
                                qPrintable(host.logged.join(QStringLiteral("; "))));
                    return;
                }
                const double paintedMs =
                    std::max({*placedAt, *full1.paintedAt(), *full2.paintedAt()}) - started;
                std::printf("full size until both views show their pictures: %.1f ms "
                            "(painted %.1f ms)\n",
                            *placedAt - started, paintedMs);
                placed.push_back(*placedAt - started);
                painted.push_back(paintedMs);
            });
    }
    if (!measurable) {
        std::printf("full size, 2 x 24 MP: not yet measurable (ButtonFull is disabled)\n");
        return;
    }
    printMedian("full size, 2 x 24 MP, pictures placed", placed, "ms", "<= 1500 ms");
    printMedian("full size, 2 x 24 MP, painted", painted, "ms", "<= 1500 ms");
}

// The part of the figures above that is the library's: one thumbnail load
// on this thread, with nothing else running.
void Bench::thumbnailAlone() {
    std::vector<double> figures;
    for (int run = 1; run <= repeat; ++run) {
        const double started = nowMs();
        const PictureLoad load = loadThumbnailPicture(picturePath(root, 1), thumbnailBox);
        figures.push_back(nowMs() - started);
        if (load.code != 0) {
            std::printf("thumbnail alone: the library answered %d\n", load.code);
            return;
        }
    }
    const QString box = QStringLiteral("thumbnail alone (loadThumbnailPicture, 24 MP into %1 x %2)")
                            .arg(thumbnailBox.width())
                            .arg(thumbnailBox.height());
    printMedian(qPrintable(box), figures, "ms", "-");
}

// A picture followed by zeros up to 4 GiB; the tail is a hole, so the file
// takes the picture's space on disk only. Removed when it goes.
class LargeFile {
public:
    LargeFile(const QString& picture, const QString& path) : path_(path) {
        QFile::remove(path_);
        QFile file(path_);
        if (!QFile::copy(picture, path_) || !file.resize(LargeFileSize)) {
            std::fprintf(stderr, "cannot make %s\n", qPrintable(path_));
            std::exit(1);
        }
    }
    ~LargeFile() { QFile::remove(path_); }
    LargeFile(const LargeFile&) = delete;
    LargeFile& operator=(const LargeFile&) = delete;
    const QString& path() const { return path_; }

private:
    QString path_;
};

void Bench::largeFile() {
    const LargeFile large(picturePath(root, 1), root + QStringLiteral("/large-4GiB.jpg"));
    std::vector<double> gaps;
    std::vector<double> hashes;
    for (int run = 1; run <= repeat; ++run) {
        Shown shown;
        std::unique_ptr<PaintWatch> right;
        std::optional<GapMeter> meter;
        double gap = -1;
        double hashed = -1;
        double gapEnd = 0;
        QString crc;
        TMatrix& first = files.entry(picturePath(root, 0));
        TMatrix& candidate = files.entry(large.path());
        // Started just before show: the meter counts the window's making too.
        meter.emplace();
        reviewGroup(
            host, first, {{&candidate, 2}}, shown,
            [&](TFormCompareImages& window) {
                right = std::make_unique<PaintWatch>(child<QLabel>(window, "Small2"));
            },
            [&](TFormCompareImages& window) {
                auto* value = child<QLabel>(window, "ValueCRC2");
                if (!waitUntil([&] { return !value->text().isEmpty(); })) {
                    std::printf("large file: the checksum never came\n");
                    return;
                }
                hashed = nowMs() - shown.startedAt;
                gap = meter->longestMs();
                gapEnd = meter->longestEndedAt() - shown.startedAt;
                crc = value->text();
            });
        meter.reset();
        if (hashed < 0) {
            continue;
        }
        std::printf("4 GiB candidate: checksum %s shown after %.1f ms, longest main-thread gap "
                    "%.1f ms (ended %.1f ms after show), thumbnail painted after %s ms\n",
                    qPrintable(crc), hashed, gap, gapEnd,
                    right->paintedAt()
                        ? qPrintable(QString::number(*right->paintedAt() - shown.startedAt, 'f', 1))
                        : "(none)");
        gaps.push_back(gap);
        hashes.push_back(hashed);
    }
    printMedian("4 GiB candidate, longest main-thread gap", gaps, "ms", "no freeze");
    printMedian("4 GiB candidate, checksum shown", hashes, "ms", "-");
}

int run(int argc, char** argv, const QString& root) {
    QApplication application(argc, argv);
    Language::ConsoleFailure failure;
    const LanguageScope language(failure);
    if (coreInit() != 0) {
        return 1;
    }
    nowMs(); // the clock starts here
    {
        Bench bench;
        bench.root = root;
        bool number = false;
        const int repeat = qEnvironmentVariableIntValue("DORVANE_BENCH_REPEAT", &number);
        bench.repeat = number && repeat > 0 ? repeat : 5;
        for (int n = 0; n < 4; ++n) {
            if (!QFile::exists(picturePath(root, n))) {
                std::fprintf(stderr, "no pictures in %s: run prepare first\n", qPrintable(root));
                return 1;
            }
        }
        // DORVANE_BENCH_ONLY=show|switch|full|large runs one measurement (to
        // profile it).
        const QString only = qEnvironmentVariable("DORVANE_BENCH_ONLY");
        const auto wanted = [&only](const char* name) {
            return only.isEmpty() || only == QLatin1String(name);
        };
        if (wanted("show")) {
            bench.showGroup();
            bench.thumbnailAlone();
        }
        if (wanted("switch")) {
            bench.switchCandidates();
        }
        if (wanted("full")) {
            bench.fullSize();
        }
        if (wanted("large")) {
            bench.largeFile();
        }
        std::printf("peak resident memory: %.0f MiB\n", BenchSupport::statusMiB("VmHWM"));
        for (const QString& error : bench.host.errors) {
            std::printf("error reported: %s\n", qUtf8Printable(error));
        }
        for (const QString& line : bench.host.logged) {
            std::printf("log: %s\n", qUtf8Printable(line));
        }
    }
    waitForPictureLoads(-1);
    QThreadPool::globalInstance()->waitForDone();
    coreUninit();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Never reach a desktop session from a benchmark.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/dorvane-bench-bus");
    if (argc == 3 && std::string(argv[1]) == "prepare") {
        QGuiApplication application(argc, argv);
        return prepare(QString::fromLocal8Bit(argv[2]));
    }
    if (argc == 3 && std::string(argv[1]) == "run") {
        return run(argc, argv, QString::fromLocal8Bit(argv[2]));
    }
    std::fprintf(stderr, "usage: dorvane-bench-compare-window prepare|run DIR\n");
    return 2;
}
