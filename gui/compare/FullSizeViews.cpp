// SPDX-License-Identifier: GPL-3.0-or-later
#include "FullSizeViews.h"

#include "review/BitmapImage.h"

#include <dorvane/codec.h>

#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <exception>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

// Loads through the library, converts the bitmap to a QImage and turns every failure into an error
// text, so callers only check error.
FullPicture loadFullPicture(const QString& path) {
    FullPicture result;
    try {
        GflLoadParams params;
        gflGetDefaultLoadParams(&params);
        params.flags |= GFL_LOAD_SKIP_ALPHA;
        GflBitmap* raw = nullptr;
        const QByteArray name = QFile::encodeName(path);
        std::int32_t code = gflLoadBitmapDV(name.constData(), &raw, &params, nullptr);
        // BitmapPtr takes the library's picture at once, so it is freed however the function
        // leaves, error returns and exceptions included.
        const BitmapPtr bitmap(raw);
        // A success code without a bitmap is treated as a failure, so the error path runs instead
        // of a null dereference.
        if (code == GFL_NO_ERROR && !bitmap) {
            code = GFL_UNKNOWN_ERROR;
        }
        if (code != GFL_NO_ERROR) {
            result.error = QStringLiteral("(L) ") + QString::fromUtf8(gflGetErrorString(code));
            return result;
        }
        result.image = imageOfBitmap(*bitmap);
        // A conversion failure keeps the null image and names the size, e.g. "(C) Cannot convert
        // the 800 x 600 picture".
        if (result.image.isNull()) {
            result.error = QStringLiteral("(C) Cannot convert the %1 x %2 picture")
                               .arg(bitmap->width)
                               .arg(bitmap->height);
        }
    } catch (const std::exception& error) {
        // Any exception becomes a "(C)" error with an empty image, which is why the function never
        // raises.
        result = FullPicture{{}, QStringLiteral("(C) ") + QString::fromLocal8Bit(error.what())};
    } catch (...) {
        result = FullPicture{{}, QStringLiteral("(C) Unexpected failure")};
    }
    return result;
}

// Example: pos1 50 on [0, 100] and the other bar on [0, 300]. Then span1 = 100, span2 = 300,
// offset = 50, and (2*300*50 + 100) / 200 = 150.
std::optional<int> syncedPosition(int pos1, int min1, int max1, int min2, int max2) {
    // The spans and products are 64-bit, so a bar over the whole int range cannot overflow the
    // sum.
    const std::int64_t span1 = std::int64_t{max1} - min1;
    if (span1 <= 0) {
        return std::nullopt;
    }
    // A reversed second range counts as span 0, so the result is then min2.
    const std::int64_t span2 = std::max<std::int64_t>(0, std::int64_t{max2} - min2);
    // A pos1 outside its own range is clamped, so the result stays within [min2, min2 + span2].
    const std::int64_t offset = std::clamp<std::int64_t>(std::int64_t{pos1} - min1, 0, span1);
    // Rounded half up; every term is non-negative.
    return static_cast<int>(min2 + (2 * span2 * offset + span1) / (2 * span1));
}

// Example: two half notches of 60. The first gives 60*65 = 3900, so 32 pixels with 60 left over.
// The second gives 3900 + 60 = 3960, so 33 pixels with 0 left. That adds up to 65 pixels.
int WheelSteps::pixels(int angle) {
    // A turn back starts afresh: what was left over belongs to the other way.
    if ((angle > 0 && rest_ < 0) || (angle < 0 && rest_ > 0)) {
        rest_ = 0;
    }
    const std::int64_t total = std::int64_t{angle} * PixelsPerNotch + rest_;
    // Division truncates towards zero, so a negative total leaves a negative rest, and both
    // directions behave alike.
    const auto whole = static_cast<int>(total / AnglePerNotch);
    rest_ = static_cast<int>(total - std::int64_t{whole} * AnglePerNotch);
    return whole;
}

FullSizeViews::FullSizeViews(std::array<View, 2> views, QPixmap placeholder, Log log,
                             QObject* parent)
    : QObject(parent), placeholder_(std::move(placeholder)), log_(std::move(log)) {
    for (std::size_t index = 0; index < views.size(); ++index) {
        const View& view = views[index];
        // Each view is checked before any of its parts are stored or connected.
        if (view.scroll == nullptr || view.picture == nullptr) {
            throw std::invalid_argument("FullSizeViews: a view without scroll area or label");
        }
        sides_[index].scroll = view.scroll;
        sides_[index].picture = view.picture;
        const int side = static_cast<int>(index);
        for (QScrollBar* bar :
             {view.scroll->horizontalScrollBar(), view.scroll->verticalScrollBar()}) {
            // Each bar's move drives the other side through sync; side is captured by value for
            // the lambda.
            connect(bar, &QScrollBar::valueChanged, this, [this, side] { sync(side); });
            // The bars are filtered too, so a wheel over a scroll bar also goes through
            // WheelSteps.
            bar->installEventFilter(this);
        }
        // The picture too: Qt passes only the system's own wheel events on
        // to the parent.
        for (QWidget* part : {static_cast<QWidget*>(view.scroll), view.scroll->viewport(),
                              static_cast<QWidget*>(view.picture)}) {
            part->installEventFilter(this);
        }
    }
}

// at() raises std::out_of_range for any index other than 0 or 1.
FullSizeViews::Side& FullSizeViews::side(int index) {
    return sides_.at(static_cast<std::size_t>(index));
}

const FullSizeViews::Side& FullSizeViews::side(int index) const {
    return sides_.at(static_cast<std::size_t>(index));
}

bool FullSizeViews::isLoaded(int index) const {
    return side(index).loaded;
}

// Raising the generation makes loadMissing drop the result of a load of this side that is still
// running.
void FullSizeViews::reset(int index) {
    Side& reset = side(index);
    release(reset);
    ++reset.generation;
}

// Clearing the pixmap and shrinking the label to 0 x 0 frees the old picture and leaves nothing to
// scroll. The tool tip goes too.
void FullSizeViews::release(Side& side) {
    side.loaded = false;
    if (side.picture) {
        side.picture->clear();
        side.picture->setToolTip(QString());
        side.picture->resize(0, 0);
    }
}

void FullSizeViews::loadMissing(const std::array<QString, 2>& paths, const QString& hint) {
    // This guards against re-entry: a call from an event served while the loop runs returns
    // without loading.
    if (loading_) {
        return;
    }
    struct Job {
        int index = 0;
        QString path;
        std::uint64_t generation = 0;
        FullPicture picture;
    };
    std::vector<Job> jobs;
    for (int index = 0; index < static_cast<int>(sides_.size()); ++index) {
        Side& missing = side(index);
        if (!missing.loaded) {
            // The old picture goes before the new one is decoded.
            release(missing);
            // Each job records the side's generation at its start, so a reset made meanwhile can
            // be detected afterwards.
            jobs.push_back(
                Job{index, paths.at(static_cast<std::size_t>(index)), missing.generation, {}});
        }
    }
    if (jobs.empty()) {
        return;
    }

    // The pointer becomes null if serving events destroys this object, which is checked after the
    // loop.
    const QPointer<FullSizeViews> self(this);
    loading_ = true;
    try {
        QEventLoop loop;
        auto pending = jobs.size();
        // Declared after the loop and the count: the workers are joined
        // before either goes, and a quit still queued for the loop is
        // dropped with it.
        std::vector<std::jthread> workers;
        workers.reserve(jobs.size());
        for (Job& job : jobs) {
            // Each worker writes only its own job's picture. pending and the loop are touched only
            // by the queued lambda, which runs on the loop's main thread.
            workers.emplace_back([&job, &loop, &pending] {
                job.picture = loadFullPicture(job.path);
                QMetaObject::invokeMethod(
                    &loop,
                    [&loop, &pending] {
                        // The last answer quits the loop; earlier ones only count down.
                        if (--pending == 0) {
                            loop.quit();
                        }
                    },
                    Qt::QueuedConnection);
            });
        }
        // Also ends early when the application quits; the workers are
        // joined below either way.
        loop.exec();
    } catch (...) {
        // The flag is reset only while this object exists, then the exception goes on.
        if (self) {
            loading_ = false;
        }
        throw;
    }
    // Something served meanwhile may have destroyed the window and so us.
    if (!self) {
        return;
    }
    loading_ = false;
    for (Job& job : jobs) {
        const Side& loaded = side(job.index);
        // A side reset meanwhile shows another file now.
        if (!loaded.loaded && loaded.generation == job.generation) {
            // The picture is moved into place, so each job's image is handed over once.
            place(job.index, std::move(job.picture), hint);
        }
    }
}

void FullSizeViews::place(int index, FullPicture picture, const QString& hint) {
    Side& target = side(index);
    // The QPointers become null once the window destroys the widgets; nothing is placed then, and
    // loaded stays false.
    if (!target.scroll || !target.picture) {
        return;
    }
    QPixmap pixmap;
    // Even a decoded image can fail as a pixmap; that case joins the error path below.
    if (picture.error.isEmpty()) {
        pixmap = QPixmap::fromImage(std::move(picture.image));
        if (pixmap.isNull()) {
            picture.error = QStringLiteral("(C) Cannot make a pixmap of the picture");
        }
    }
    if (!picture.error.isEmpty()) {
        if (log_) {
            log_(picture.error);
        }
        // The placeholder fills the viewport minus 2 pixels each way, at least 1 x 1. For example,
        // a 400 x 300 viewport gives a 398 x 298 placeholder.
        const QSize box = (target.scroll->maximumViewportSize() - QSize(2, 2)).expandedTo({1, 1});
        // Without a placeholder picture, a plain pixmap in the label's window colour is shown
        // instead.
        if (placeholder_.isNull()) {
            pixmap = QPixmap(box);
            pixmap.fill(target.picture->palette().color(QPalette::Window));
        } else {
            pixmap = placeholder_.scaled(box, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        }
    }
    target.picture->setPixmap(pixmap);
    // The label is sized to the pixmap, so the scroll area can scroll over the whole picture.
    target.picture->resize(pixmap.size());
    target.picture->setToolTip(hint);
    target.loaded = true;
}

void FullSizeViews::sync(int from) {
    if (syncing_) {
        return;
    }
    const Side& lead = side(from);
    // With two sides, 1 - from is always the other one.
    const Side& other = side(1 - from);
    if (!lead.scroll || !other.scroll) {
        return;
    }
    // Moving the other view reports back through its own bars.
    const QScopedValueRollback guard(syncing_, true);
    // Applied to each axis separately; a leading bar that cannot move leaves the following one
    // where it is.
    const auto follow = [](const QScrollBar& leading, QScrollBar& following) {
        const std::optional<int> position =
            syncedPosition(leading.value(), leading.minimum(), leading.maximum(),
                           following.minimum(), following.maximum());
        if (position) {
            following.setValue(*position);
        }
    };
    follow(*lead.scroll->horizontalScrollBar(), *other.scroll->horizontalScrollBar());
    follow(*lead.scroll->verticalScrollBar(), *other.scroll->verticalScrollBar());
}

bool FullSizeViews::wheel(int index, QWheelEvent& event) {
    // Only the vertical delta is used; horizontal wheel input returns false below.
    const int angle = event.angleDelta().y();
    Side& target = side(index);
    // A sideways wheel keeps Qt's own horizontal scrolling.
    if (angle == 0 || !target.scroll) {
        return false;
    }
    QScrollBar& bar = *target.scroll->verticalScrollBar();
    const int pixels = target.wheel.pixels(angle);
    // The bar's own valueChanged brings the other view along.
    bar.setValue(std::clamp(bar.value() - pixels, bar.minimum(), bar.maximum()));
    // The event is accepted, so it is not passed on to scroll the view a second time.
    event.accept();
    return true;
}

bool FullSizeViews::routeWheel(QWheelEvent* event) {
    if (event == nullptr) {
        return false;
    }
    const QPoint global = event->globalPosition().toPoint();
    for (int index = 0; index < static_cast<int>(sides_.size()); ++index) {
        const QScrollArea* scroll = side(index).scroll;
        // The first visible scroll area under the pointer's global position takes the event;
        // hidden views are skipped.
        if (scroll != nullptr && scroll->isVisible() &&
            scroll->rect().contains(scroll->mapFromGlobal(global))) {
            return wheel(index, *event);
        }
    }
    return false;
}

// Matches the scroll area, its viewport, its label and both bars; any other object gives -1.
int FullSizeViews::sideUnder(const QObject* watched) const {
    for (int index = 0; index < static_cast<int>(sides_.size()); ++index) {
        const QScrollArea* scroll = side(index).scroll;
        if (scroll != nullptr &&
            (watched == scroll || watched == scroll->viewport() || watched == side(index).picture ||
             watched == scroll->horizontalScrollBar() || watched == scroll->verticalScrollBar())) {
            return index;
        }
    }
    return -1;
}

bool FullSizeViews::eventFilter(QObject* watched, QEvent* event) {
    // Other events, and wheel events that wheel declines, go on to QObject's handling.
    if (event->type() == QEvent::Wheel) {
        const int index = sideUnder(watched);
        if (index >= 0 && wheel(index, *static_cast<QWheelEvent*>(event))) {
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}
