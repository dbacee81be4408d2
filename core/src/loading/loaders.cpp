// SPDX-License-Identifier: GPL-3.0-or-later
#include "loading/loaders.h"

#include "codec/adjust.h"
#include "codec/errors.h"
#include "codec/jpeg_direct.h"
#include "codec/png_direct.h"
#include "codec/resample.h"
#include "dorvane/core.h"
#include "loading/hsv.h"
#include "loading/picture_file.h"
#include "loading/video_formats.h"
#include "signature/matrix.h"
#include "video/video_loader.h"

#include <cstring>

namespace dorvane::loading {
namespace {

// Rejects null or empty names before any file is opened or any type is guessed.
void checkName(const char* fileName) {
    if (fileName == nullptr || *fileName == '\0') {
        throw codec::CodecError(GFL_ERROR_BAD_PARAMETERS);
    }
}

// Videos need the caller's parameters for their mosaic layout.
const GflLoadParams& videoParams(const GflLoadParams* params) {
    // Unlike still pictures, videos get no defaults: null parameters fail with bad parameters.
    if (params == nullptr) {
        throw codec::CodecError(GFL_ERROR_BAD_PARAMETERS);
    }
    return *params;
}

// A copy of the caller's parameters, or the defaults when there are none. Callbacks from the
// PictureFile are added only when the file is not held in memory.
GflLoadParams stillParams(const GflLoadParams* params, const PictureFile& file) {
    GflLoadParams p{};
    if (params != nullptr) {
        p = *params;
    } else {
        gflGetDefaultLoadParams(&p);
    }
    if (!file.inMemory()) {
        file.addCallbacks(p);
    }
    return p;
}

} // namespace

void autoCrop(GflBitmap& bitmap, const CropLimits& limits) {
    const GflRect rect = autoCropRect(bitmap, limits);
    // The picture is changed only when some side was trimmed; a full-size rect leaves it
    // untouched.
    if (rect.x != 0 || rect.y != 0 || rect.w != bitmap.width || rect.h != bitmap.height) {
        codec::cropInPlace(bitmap, rect);
    }
}

codec::BitmapPtr loadOverlay(const char* fileName, int32_t boxWidth, int32_t boxHeight,
                             const GflLoadParams* params, GflFileInformation* info, bool* movie) {
    checkName(fileName);
    const bool video = isVideoFileName(fileName);
    // *movie is set before loading starts, so it holds the file kind even if loading then throws.
    if (movie != nullptr) {
        *movie = video;
    }
    if (video) {
        codec::BitmapPtr frame =
            video::loadSignatureFrame(fileName, boxWidth, boxHeight, videoParams(params), info);
        codec::enhanceDetail(*frame);
        autoCrop(*frame, kVideoCrop);
        return frame;
    }
    PictureFile file(fileName);
    const GflLoadParams p = stillParams(params, file);
    // Most photographs are baseline JPEG or plain PNG files: decoded
    // directly, the others (and a caller that wants the file's information)
    // through libvips.
    codec::BitmapPtr picture;
    if (info == nullptr) {
        picture = codec::loadJpegReduced(file.input(), boxWidth, boxHeight, p);
        // The direct decoders return an empty pointer for files they do not take, which passes the
        // file on to the next decoder and finally to libvips.
        if (!picture) {
            picture = codec::loadPngReduced(file.input(), boxWidth, boxHeight, p);
        }
    }
    if (!picture) {
        picture = codec::loadThumbnail(file.input(), boxWidth, boxHeight, p, info);
    }
    autoCrop(*picture, kStillCrop);
    convertToHsv(*picture);
    return picture;
}

codec::BitmapPtr loadBitmap(const char* fileName, const GflLoadParams* params,
                            GflFileInformation* info) {
    checkName(fileName);
    if (isVideoFileName(fileName)) {
        return video::loadMosaic(fileName, videoParams(params), info);
    }
    PictureFile file(fileName);
    return codec::loadFull(file.input(), stillParams(params, file), info);
}

codec::BitmapPtr loadThumbnail(const char* fileName, int32_t boxWidth, int32_t boxHeight,
                               const GflLoadParams* params, GflFileInformation* info) {
    checkName(fileName);
    if (isVideoFileName(fileName)) {
        return video::loadMosaicThumbnail(fileName, boxWidth, boxHeight, videoParams(params), info);
    }
    PictureFile file(fileName);
    return codec::loadThumbnail(file.input(), boxWidth, boxHeight, stillParams(params, file), info);
}

// Forces RGB with padding 1 and a box that the picture may not exceed. The result comes from the
// cropped picture, reduced to a kSide x kSide square with the B-spline filter.
void matrixLoad(const char* fileName, MatrixData& out) {
    GflLoadParams params{};
    gflGetDefaultThumbnailParams(&params);
    params.flags |= GFL_LOAD_SKIP_ALPHA | GFL_LOAD_FORCE_COLOR_MODEL | GFL_LOAD_BOX_IS_MAXIMUM |
                    GFL_LOAD_HIGH_QUALITY;
    params.colorModel = GFL_RGB;
    params.linePadding = 1;

    bool movie = false;
    codec::BitmapPtr picture =
        loadOverlay(fileName, kSignatureBox, kSignatureBox, &params, nullptr, &movie);
    // The aspect is taken from the cropped picture before it is squeezed into a square. Example:
    // 400 x 300 gives 1.333.
    const auto aspect = static_cast<float>(static_cast<double>(picture->width) / picture->height);
    const codec::BitmapPtr small =
        codec::resample(*picture, signature::kSide, signature::kSide, codec::kResizeBSpline);

    MatrixData cells;
    // The cells are built in a local MatrixData and then copied field by field into out.
    signature::makeCells(small->data, small->bytesPerLine, cells);
    // Only the meaningful fields change: padding bytes keep what the caller had.
    out.aspect = aspect;
    std::memcpy(out.plane0, cells.plane0, sizeof(out.plane0));
    std::memcpy(out.plane1, cells.plane1, sizeof(out.plane1));
    std::memcpy(out.plane2, cells.plane2, sizeof(out.plane2));
    out.movie = movie ? 1 : 0;
}

} // namespace dorvane::loading
