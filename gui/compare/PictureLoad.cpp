// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureLoad.h"

#include "review/BitmapImage.h"

#include <dorvane/codec.h>

#include <QThreadPool>

#include <cstring>

PictureLoad loadThumbnailPicture(const QString& path, QSize box) {
    PictureLoad result;
    try {
        GflLoadParams params;
        gflGetDefaultThumbnailParams(&params);
        // Success with no bitmap is turned into an error, so a code of 0 always comes with a
        // decoded bitmap.
        params.flags |= GFL_LOAD_HIGH_QUALITY | GFL_LOAD_BOX_IS_MAXIMUM | GFL_LOAD_SKIP_ALPHA;
        params.colorModel = GFL_BGR;
        params.linePadding = 8;
        GflFileInformation info{};
        GflBitmap* raw = nullptr;
        const QByteArray name = path.toUtf8();
        result.code =
            gflLoadThumbnailDV(name.constData(), box.width(), box.height(), &raw, &params, &info);
        const BitmapPtr bitmap(raw);
        if (result.code != GFL_NO_ERROR || !bitmap) {
            if (result.code == GFL_NO_ERROR) {
                result.code = GFL_UNKNOWN_ERROR;
            }
            return result;
        }
        // strnlen stops at the array's size, so a format name that fills the array without a
        // terminator is still read within bounds.
        result.typeText = QString::fromLatin1(
            info.formatName, static_cast<int>(strnlen(info.formatName, sizeof info.formatName)));
        result.width = info.width;
        result.height = info.height;
        result.image = imageOfBitmap(*bitmap);
        // A null QImage from the conversion is reported as a memory failure, so the result never
        // pairs code 0 with an empty image.
        if (result.image.isNull()) {
            result.code = GFL_ERROR_NO_MEMORY;
        }
    } catch (...) {
        // Starts from a fresh PictureLoad so no fields half-filled before the throw are returned.
        result = PictureLoad{};
        result.code = GFL_UNKNOWN_ERROR;
    }
    return result;
}

QThreadPool& pictureLoads() {
    static QThreadPool pool;
    // The two sides of a window load at once; more would only compete.
    static const bool sized = (pool.setMaxThreadCount(2), true);
    (void)sized;
    return pool;
}

bool waitForPictureLoads(int timeout) {
    return pictureLoads().waitForDone(timeout);
}
