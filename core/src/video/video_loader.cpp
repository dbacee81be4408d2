// SPDX-License-Identifier: GPL-3.0-or-later
// Video frames are not decoded yet: every video is refused as unreadable.
#include "video/video_loader.h"

#include "codec/errors.h"

namespace dorvane::video {

codec::BitmapPtr loadSignatureFrame(const char*, int32_t, int32_t, const GflLoadParams&,
                                    GflFileInformation*) {
    throw codec::CodecError(GFL_ERROR_FILE_OPEN);
}

codec::BitmapPtr loadMosaic(const char*, const GflLoadParams&, GflFileInformation*) {
    throw codec::CodecError(GFL_ERROR_FILE_OPEN);
}

codec::BitmapPtr loadMosaicThumbnail(const char*, int32_t, int32_t, const GflLoadParams&,
                                     GflFileInformation*) {
    throw codec::CodecError(GFL_ERROR_FILE_OPEN);
}

} // namespace dorvane::video
