// SPDX-License-Identifier: GPL-3.0-or-later
// The file loaders behind the exported entry points. Each throws CodecError
// with the loading codes; a video file goes to the video frames.
#pragma once

#include "codec/picture.h"
#include "dorvane/core.h"
#include "loading/autocrop.h"

namespace dorvane::loading {

// Border trims of signature pictures: still images, and video frames.
constexpr CropLimits kStillCrop{0.18, 9, 30};
constexpr CropLimits kVideoCrop{0.10, 7, 20};

// The box a signature picture is reduced into before it is averaged.
constexpr int32_t kSignatureBox = 320;

// The picture a signature is made from: reduced into the box, trimmed, and for
// still images converted to hue, saturation and value. `movie` (optional) is
// set when the picture came from video frames.
codec::BitmapPtr loadOverlay(const char* fileName, int32_t boxWidth, int32_t boxHeight,
                             const GflLoadParams* params, GflFileInformation* info,
                             bool* movie = nullptr);
codec::BitmapPtr loadBitmap(const char* fileName, const GflLoadParams* params,
                            GflFileInformation* info);
codec::BitmapPtr loadThumbnail(const char* fileName, int32_t boxWidth, int32_t boxHeight,
                               const GflLoadParams* params, GflFileInformation* info);

// Trims the picture in place to autoCropRect.
void autoCrop(GflBitmap& bitmap, const CropLimits& limits);

// The signature of a file; `out` is written only on success.
void matrixLoad(const char* fileName, MatrixData& out);

} // namespace dorvane::loading
