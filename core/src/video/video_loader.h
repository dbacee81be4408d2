// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures made from video frames, in the caller's colour model, origin and
// line padding; the caller owns them. Every function throws CodecError with
// the loading codes: 1 when the video cannot be opened, when a mosaic frame
// cannot be grabbed or when the signature frame is a single colour; 5 when a
// signature frame cannot be grabbed; 50 for bad parameters. `info`, when
// given, receives the movie file information on success.
#pragma once

#include "codec/picture.h"

namespace dorvane::video {

// The frame a video's signature is made from: five frames (15 % ... 71 %)
// levelled, sharpened and blended, fitted into the box.
codec::BitmapPtr loadSignatureFrame(const char* fileName, int32_t boxWidth, int32_t boxHeight,
                                    const GflLoadParams& params, GflFileInformation* info);

// Four frames (20 %, 40 %, 60 %, 80 %) as a 2 x 2 mosaic at their own size.
codec::BitmapPtr loadMosaic(const char* fileName, const GflLoadParams& params,
                            GflFileInformation* info);

// Four frames as a 2 x 2 mosaic of tiles fitted into half the box; on a
// canvas of the whole box with the mosaic centred, unless the parameters
// carry GFL_LOAD_BOX_IS_MAXIMUM.
codec::BitmapPtr loadMosaicThumbnail(const char* fileName, int32_t boxWidth, int32_t boxHeight,
                                     const GflLoadParams& params, GflFileInformation* info);

} // namespace dorvane::video
