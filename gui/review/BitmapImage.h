// SPDX-License-Identifier: GPL-3.0-or-later
// A picture of the core library as a QImage. Shared by everything in the
// compare window that shows a library picture, so that all of them read the
// row padding, the colour order and the origin the same way.
#pragma once

#include <dorvane/codec.h>

#include <QImage>

#include <memory>

// Frees a library picture; for std::unique_ptr.
struct BitmapFree {
    void operator()(GflBitmap* bitmap) const noexcept { gflFreeBitmap(bitmap); }
};
using BitmapPtr = std::unique_ptr<GflBitmap, BitmapFree>;

// A deep copy of bitmap as a Format_RGB32 image, top row first; the caller
// may free bitmap at once. Null when the picture is unusable (no pixels, not
// 3 bytes a pixel, rows shorter than the width) or there is no memory for the
// copy. Any thread; never raises.
QImage imageOfBitmap(const GflBitmap& bitmap) noexcept;
