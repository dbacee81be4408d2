// SPDX-License-Identifier: GPL-3.0-or-later
#include "review/BitmapImage.h"

#include <cstdint>

QImage imageOfBitmap(const GflBitmap& bitmap) noexcept {
    try {
        // Rows may be padded, but never shorter than the width: a picture 100 pixels wide needs at
        // least 300 bytes per line.
        if (bitmap.data == nullptr || bitmap.width <= 0 || bitmap.height <= 0 ||
            bitmap.bytesPerPixel != 3 ||
            bitmap.bytesPerLine < static_cast<std::uint32_t>(bitmap.width) * 3) {
            return {};
        }
        const QImage::Format format =
            bitmap.type == GFL_BGR ? QImage::Format_BGR888 : QImage::Format_RGB888;
        // A view on the library's rows; the conversion makes the copy we own.
        const QImage view(bitmap.data, bitmap.width, bitmap.height,
                          static_cast<qsizetype>(bitmap.bytesPerLine), format);
        QImage copy = view.convertToFormat(QImage::Format_RGB32);
        if (copy.isNull()) {
            return {};
        }
        if (bitmap.origin == GFL_BOTTOM_LEFT) {
            // A picture whose first row is the bottom one is flipped vertically, so the result
            // always starts with the top row.
            copy.mirror(false, true);
        }
        return copy;
    } catch (...) {
        return {};
    }
}
