// SPDX-License-Identifier: GPL-3.0-or-later
// Thumbnails of candidates: the loading itself as a plain function, and the
// thread ("LoadThumb") that runs it for one frame and posts the result back.
#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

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
// thread through a queued call, unless this object is destroyed first.
//
// Threads: made and destroyed on receiver's thread, which never waits for
// the decoder: destroying a Thumbnailer whose thread still runs cuts it off
// from the receiver (nothing more is posted) and lets it finish on its own.
// A result posted just before is dropped by Qt with the receiver's pending
// events. Before the core library is shut down, waitForAll makes sure no
// such thread still decodes.
class Thumbnailer {
public:
    using Deliver = std::function<void(ThumbnailResult)>;

    // receiver must live until this object is destroyed.
    Thumbnailer(QString path, QSize box, QObject* receiver, Deliver deliver);
    ~Thumbnailer();
    Thumbnailer(const Thumbnailer&) = delete;
    Thumbnailer& operator=(const Thumbnailer&) = delete;

    const QString& path() const { return path_; }

    // Waits up to timeout for every thumbnail thread of the process to end;
    // true when none runs any more. For shutdown, before coreUninit.
    static bool waitForAll(std::chrono::milliseconds timeout);

private:
    struct Link;

    const QString path_;
    std::shared_ptr<Link> link_;
};
