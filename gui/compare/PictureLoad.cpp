// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureLoad.h"

#include <dorvane/codec.h>

#include <cstring>
#include <memory>

namespace {

struct BitmapFree {
    void operator()(GflBitmap* bitmap) const { gflFreeBitmap(bitmap); }
};

// A deep copy, so that the library picture can be freed at once.
QImage toImage(const GflBitmap& bitmap) {
    if (bitmap.width <= 0 || bitmap.height <= 0 || bitmap.data == nullptr) {
        return {};
    }
    QImage image(bitmap.width, bitmap.height, QImage::Format_RGB888);
    if (image.isNull()) {
        return {};
    }
    const bool bgr = bitmap.type == GFL_BGR;
    for (int y = 0; y < bitmap.height; ++y) {
        const int source = bitmap.origin == GFL_BOTTOM_LEFT ? bitmap.height - 1 - y : y;
        const std::uint8_t* in =
            bitmap.data + static_cast<std::size_t>(source) * bitmap.bytesPerLine;
        std::uint8_t* out = image.scanLine(y);
        if (!bgr) {
            std::memcpy(out, in, static_cast<std::size_t>(bitmap.width) * 3);
            continue;
        }
        for (int x = 0; x < bitmap.width; ++x) {
            out[3 * x] = in[3 * x + 2];
            out[3 * x + 1] = in[3 * x + 1];
            out[3 * x + 2] = in[3 * x];
        }
    }
    return image;
}

} // namespace

PictureLoad loadThumbnailPicture(const QString& path, QSize box) {
    PictureLoad result;
    try {
        GflLoadParams params;
        gflGetDefaultThumbnailParams(&params);
        params.flags |= GFL_LOAD_HIGH_QUALITY | GFL_LOAD_BOX_IS_MAXIMUM | GFL_LOAD_SKIP_ALPHA;
        params.colorModel = GFL_BGR;
        params.linePadding = 8;
        GflFileInformation info{};
        GflBitmap* raw = nullptr;
        const QByteArray name = path.toUtf8();
        result.code =
            gflLoadThumbnailDV(name.constData(), box.width(), box.height(), &raw, &params, &info);
        const std::unique_ptr<GflBitmap, BitmapFree> bitmap(raw);
        if (result.code != GFL_NO_ERROR || !bitmap) {
            if (result.code == GFL_NO_ERROR) {
                result.code = GFL_UNKNOWN_ERROR;
            }
            return result;
        }
        result.typeText = QString::fromLatin1(
            info.formatName, static_cast<int>(strnlen(info.formatName, sizeof info.formatName)));
        result.width = info.width;
        result.height = info.height;
        result.image = toImage(*bitmap);
        if (result.image.isNull()) {
            result.code = GFL_ERROR_NO_MEMORY;
        }
    } catch (...) {
        result = PictureLoad{};
        result.code = GFL_UNKNOWN_ERROR;
    }
    return result;
}
