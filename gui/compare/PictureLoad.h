// SPDX-License-Identifier: GPL-3.0-or-later
// A picture of a file for the compare window, loaded through the core
// library: the thumbnail of a side, with what the library reported about the
// file. A plain function; call it on a worker thread.
#pragma once

#include <QImage>
#include <QSize>
#include <QString>

class QThreadPool;

#include <cstdint>

struct PictureLoad {
    std::int32_t code = 255; // the core library's code; 0 when image is set
    QImage image;            // scaled into the box, never enlarged
    QString typeText;        // the format name the library reported
    std::int32_t width = 0;  // of the picture in the file
    std::int32_t height = 0;
};

// Loads the thumbnail of path into box. Any thread; never raises.
PictureLoad loadThumbnailPicture(const QString& path, QSize box);

// The threads the compare window loads its thumbnails on: a pool of their
// own, so that Qt's painting, which hands work to the global pool, never
// waits behind a decoder.
QThreadPool& pictureLoads();

// Waits up to timeout milliseconds for every thumbnail load of the compare
// windows to end; true when none runs. Before the core library stops.
bool waitForPictureLoads(int timeout);
