// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures made from video frames. Every function throws CodecError with the
// loading codes: 1 when the video cannot be opened or gives no usable frame.
#pragma once

#include "codec/picture.h"

namespace dorvane::video {

// The frame a video's signature is made from, fitted into the box.
codec::BitmapPtr loadSignatureFrame(const char* fileName, int32_t boxWidth, int32_t boxHeight,
                                    const GflLoadParams& params, GflFileInformation* info);

// Four frames as a 2 x 2 mosaic at their own size.
codec::BitmapPtr loadMosaic(const char* fileName, const GflLoadParams& params,
                            GflFileInformation* info);

// Four frames as a 2 x 2 mosaic that fits the box.
codec::BitmapPtr loadMosaicThumbnail(const char* fileName, int32_t boxWidth, int32_t boxHeight,
                                     const GflLoadParams& params, GflFileInformation* info);

} // namespace dorvane::video
