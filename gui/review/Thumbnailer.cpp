// SPDX-License-Identifier: GPL-3.0-or-later
#include "review/Thumbnailer.h"

#include "review/BitmapImage.h"

#include <dorvane/codec.h>

#include <QFile>
#include <QMetaObject>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

ThumbnailResult loadThumbnail(const QString& path, QSize box) {
    ThumbnailResult result;
    try {
        GflLoadParams params;
        gflGetDefaultThumbnailParams(&params);
        params.flags |= GFL_LOAD_SKIP_ALPHA;
        GflBitmap* raw = nullptr;
        const QByteArray name = QFile::encodeName(path);
        result.code =
            gflLoadThumbnailDV(name.constData(), box.width(), box.height(), &raw, &params, nullptr);
        const BitmapPtr bitmap(raw);
        if (result.code == GFL_NO_ERROR) {
            result.image = bitmap ? imageOfBitmap(*bitmap) : QImage();
            if (result.image.isNull()) {
                result.code = GFL_ERROR_BAD_BITMAP;
            }
        }
    } catch (...) {
        result = {GFL_UNKNOWN_ERROR, {}};
    }
    return result;
}

// What the thread and its Thumbnailer share: the receiver, cleared when the
// Thumbnailer goes, so the thread never posts to a receiver that is gone.
struct Thumbnailer::Link {
    std::mutex mutex;
    QObject* receiver;
};

namespace {

// The thumbnail threads still running, for waitForAll.
struct Running {
    std::mutex mutex;
    std::condition_variable ended;
    int count = 0;
};

Running& running() {
    static Running instance;
    return instance;
}

} // namespace

Thumbnailer::Thumbnailer(QString path, QSize box, QObject* receiver, Deliver deliver)
    : path_(std::move(path)), link_(std::make_shared<Link>()) {
    link_->receiver = receiver;
    {
        const std::lock_guard lock(running().mutex);
        ++running().count;
    }
    std::thread([path = path_, box, link = link_, deliver = std::move(deliver)]() {
        ThumbnailResult result = loadThumbnail(path, box);
        {
            // Posted: the receiver's thread alone touches the picture from
            // here on. Under the lock, so the receiver cannot go meanwhile.
            const std::lock_guard lock(link->mutex);
            if (link->receiver != nullptr) {
                QMetaObject::invokeMethod(
                    link->receiver, [deliver, result = std::move(result)]() { deliver(result); },
                    Qt::QueuedConnection);
            }
        }
        const std::lock_guard lock(running().mutex);
        --running().count;
        running().ended.notify_all();
    }).detach();
}

Thumbnailer::~Thumbnailer() {
    const std::lock_guard lock(link_->mutex);
    link_->receiver = nullptr;
}

bool Thumbnailer::waitForAll(std::chrono::milliseconds timeout) {
    std::unique_lock lock(running().mutex);
    return running().ended.wait_for(lock, timeout, []() { return running().count == 0; });
}
