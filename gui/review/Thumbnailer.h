// SPDX-License-Identifier: GPL-3.0-or-later
// Thumbnails of candidates: the loading itself as a plain function, and the
// thread ("LoadThumb") that runs it for one frame and posts the result back.
#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <thread>

// What loading a thumbnail gives: the core library's code (GFL_NO_ERROR, a
// GFL_ERROR_*, or GFL_UNKNOWN_ERROR for anything unexpected) and, on success,
// the picture (never enlarged past its size, fitted into the box).
struct ThumbnailResult {
    std::int32_t code = 255;
    QImage image;
};

// Loads path's thumbnail into box through gflLoadThumbnailDV with the
// library's default thumbnail parameters plus GFL_LOAD_SKIP_ALPHA. The library
// picture is freed before it returns. Any thread; never raises.
ThumbnailResult loadThumbnail(const QString& path, QSize box);

// One thumbnail on its own thread. The result reaches deliver on receiver's
// thread through a queued call. receiver must outlive this object (its owner
// holds it), so the thread can always post to it.
//
// Threads: made and destroyed on receiver's thread. The destructor joins the
// thread; a thumbnail is small, so a frame closed while loading waits only
// briefly. A result posted to a receiver that is then destroyed is dropped by
// Qt with the receiver's pending events.
class Thumbnailer {
public:
    using Deliver = std::function<void(ThumbnailResult)>;

    Thumbnailer(QString path, QSize box, QObject* receiver, Deliver deliver);
    ~Thumbnailer();
    Thumbnailer(const Thumbnailer&) = delete;
    Thumbnailer& operator=(const Thumbnailer&) = delete;

    const QString& path() const { return path_; }

private:
    const QString path_;
    std::thread thread_;
};
