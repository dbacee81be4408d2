// SPDX-License-Identifier: GPL-3.0-or-later
#include "video/video_loader.h"

#include "codec/adjust.h"
#include "codec/errors.h"
#include "codec/resample.h"
#include "video/blend.h"
#include "video/frame_grabber.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace dorvane::video {
namespace {

using codec::BitmapPtr;
using codec::CodecError;

// Where the signature's frames are taken: the first, then four more blended
// into it.
constexpr std::array<double, 5> kSignatureFractions = {0.15, 0.29, 0.43, 0.57, 0.71};
// The mosaic's frames, top left, top right, bottom left, bottom right.
constexpr std::array<double, 4> kMosaicFractions = {0.20, 0.40, 0.60, 0.80};

// A signature frame that cannot be grabbed or decoded.
constexpr int32_t kNoSignatureFrame = GFL_ERROR_NO_MEMORY;
// A mosaic frame that cannot be grabbed.
constexpr int32_t kNoMosaicFrame = GFL_ERROR_FILE_OPEN;

// What the file information tells about the video, kept once it is closed.
struct MovieFacts {
    std::string fourcc;
    ImgGrabber::FrameSize frame;
};

// Turns any failure to open the video into CodecError(GFL_ERROR_FILE_OPEN), so callers see only
// loading codes and never ImgGrabber::Exception.
void openVideo(ImgGrabber& grabber, const char* fileName) {
    try {
        grabber.open(fileName);
    } catch (const ImgGrabber::Exception&) {
        throw CodecError(GFL_ERROR_FILE_OPEN);
    }
}

// The frame at the fraction of the duration, or null.
BitmapPtr frameAt(ImgGrabber& grabber, double fraction) {
    // A refused seek yields null here, like a failed grab, so each caller maps both cases to its
    // own error code.
    if (!grabber.seek(fraction)) {
        return nullptr;
    }
    return grabber.grab();
}

// The pixel layout the caller asked for, as the still-image loaders read it.
uint16_t pictureType(const GflLoadParams& params) {
    // Without GFL_LOAD_FORCE_COLOR_MODEL the flag's colourModel is ignored and RGB is used; a
    // forced model must be RGB or BGR, the only three-byte layouts handled here.
    if ((params.flags & GFL_LOAD_FORCE_COLOR_MODEL) == 0) {
        return GFL_RGB;
    }
    if (params.colorModel != GFL_RGB && params.colorModel != GFL_BGR) {
        throw CodecError(GFL_ERROR_BAD_PARAMETERS);
    }
    return params.colorModel;
}

// Runs before the video is opened, so bad parameters fail before any file work; pictureType is
// called only for its throw and its result is dropped.
void checkLayout(const GflLoadParams& params) {
    if (params.origin != GFL_TOP_LEFT && params.origin != GFL_BOTTOM_LEFT) {
        throw CodecError(GFL_ERROR_BAD_PARAMETERS);
    }
    pictureType(params);
}

void checkBox(int32_t boxWidth, int32_t boxHeight) {
    if (boxWidth <= 0 || boxHeight <= 0) {
        throw CodecError(GFL_ERROR_BAD_PARAMETERS);
    }
}

// A new black picture in the caller's colour model, origin and line padding.
// One too large to hold counts as memory that cannot be had.
BitmapPtr newPicture(const GflLoadParams& params, int32_t width, int32_t height) {
    // The product is taken in 64 bits so that large sizes cannot overflow: 50000 x 50000 is 2.5e9,
    // beyond int32_t.
    if (int64_t{width} * height > codec::kMaxPixels) {
        throw CodecError(GFL_ERROR_NO_MEMORY);
    }
    BitmapPtr picture = codec::allocBitmap(pictureType(params), width, height, params.linePadding);
    picture->origin = params.origin;
    return picture;
}

void paste(const GflBitmap& tile, GflBitmap& canvas, int32_t x, int32_t y) {
    // Copies the whole tile with its top-left corner at (x, y) of the canvas.
    codec::bitblt(tile, GflRect{0, 0, tile.width, tile.height}, canvas, x, y);
}

// A frame at the given size; one whose size already matches is kept as it is.
BitmapPtr sizedTo(BitmapPtr frame, Size size, uint32_t method) {
    // An already matching frame is returned untouched, with no resampling cost.
    if (frame->width == size.width && frame->height == size.height) {
        return frame;
    }
    return codec::resample(*frame, size.width, size.height, method);
}

void adjust(GflBitmap& frame) {
    codec::automaticLevels(frame);
    codec::enhanceDetail(frame);
}

// Compares three bytes of every pixel with the top-left pixel, which holds for both RGB and BGR;
// rows are taken from the top, so either origin works.
bool singleColour(const GflBitmap& picture) {
    const uint8_t* first = codec::rowFromTop(picture, 0);
    for (int32_t y = 0; y < picture.height; ++y) {
        const uint8_t* p = codec::rowFromTop(picture, y);
        for (int32_t x = 0; x < picture.width; ++x, p += 3) {
            if (p[0] != first[0] || p[1] != first[1] || p[2] != first[2]) {
                return false;
            }
        }
    }
    return true;
}

// Must be called before close(): frameSize() reports zero once nothing is open.
MovieFacts factsOf(const ImgGrabber& grabber) {
    return MovieFacts{grabber.fourcc(), grabber.frameSize()};
}

void fillMovieInformation(GflFileInformation* info, const char* fileName, const MovieFacts& movie,
                          const GflBitmap& picture) {
    if (info == nullptr) {
        return;
    }
    *info = GflFileInformation{};
    // Zeroing the record first, then copying at most size - 1 bytes, keeps both strings terminated
    // even when the fourcc is long.
    info->formatIndex = -1;
    std::strncpy(info->formatName, movie.fourcc.c_str(), sizeof(info->formatName) - 1);
    std::strncpy(info->description, "Movie", sizeof(info->description) - 1);
    info->colorModel = GFL_CM_MOVIE;
    // The reported size is twice the stream's frame size, the size of a full mosaic, for every
    // loader including the signature frame.
    info->width = movie.frame.width * 2;
    info->height = movie.frame.height * 2;
    info->bitsPerComponent = picture.bitsPerComponent;
    info->componentsPerPixel = picture.componentsPerPixel;
    info->xdpi = picture.xdpi;
    info->ydpi = picture.ydpi;
    info->numberOfImages = 1;
    struct stat file {};
    // A file that cannot be stat'ed reports size 0 instead of failing the load.
    info->fileSize = ::stat(fileName, &file) == 0 ? static_cast<int64_t>(file.st_size) : 0;
    info->compression = 0;
}

// The four mosaic frames, each brought to the tile size with `method`.
std::array<BitmapPtr, 4> mosaicFrames(ImgGrabber& grabber, Size tile, uint32_t method) {
    std::array<BitmapPtr, 4> frames;
    for (size_t i = 0; i < frames.size(); ++i) {
        // Frames are taken in kMosaicFractions order; the first one missing aborts the whole
        // mosaic.
        BitmapPtr frame = frameAt(grabber, kMosaicFractions[i]);
        if (!frame) {
            throw CodecError(kNoMosaicFrame);
        }
        frames[i] = sizedTo(std::move(frame), tile, method);
    }
    return frames;
}

void layOut(const std::array<BitmapPtr, 4>& frames, Size tile, GflBitmap& canvas, int32_t left,
            int32_t top) {
    for (size_t i = 0; i < frames.size(); ++i) {
        // Index to grid cell: 0 to (0, 0), 1 to (1, 0), 2 to (0, 1), 3 to (1, 1), each offset by
        // one tile per step.
        const auto column = static_cast<int32_t>(i % 2);
        const auto row = static_cast<int32_t>(i / 2);
        paste(*frames[i], canvas, left + column * tile.width, top + row * tile.height);
    }
}

} // namespace

BitmapPtr loadSignatureFrame(const char* fileName, int32_t boxWidth, int32_t boxHeight,
                             const GflLoadParams& params, GflFileInformation* info) {
    checkBox(boxWidth, boxHeight);
    checkLayout(params);
    ImgGrabber grabber;
    openVideo(grabber, fileName);

    // The first adjusted frame becomes the base; each later one is resized to the base size before
    // being blended into it.
    BitmapPtr blend;
    for (const double fraction : kSignatureFractions) {
        BitmapPtr frame = frameAt(grabber, fraction);
        if (!frame) {
            throw CodecError(kNoSignatureFrame);
        }
        adjust(*frame);
        if (!blend) {
            blend = std::move(frame);
            continue;
        }
        // A size change inside the stream must not misalign the blend.
        frame =
            sizedTo(std::move(frame), Size{blend->width, blend->height}, codec::kResizeBilinear);
        blendInto(*blend, *frame);
    }
    // Facts are copied before close() because close() resets the frame size to zero.
    const MovieFacts movie = factsOf(grabber);
    grabber.close();

    // The blend, at stream size, is resampled with B-spline to the size fitInto chooses for the
    // box.
    const Size fitted = fitInto(Size{blend->width, blend->height}, boxWidth, boxHeight);
    const BitmapPtr reduced =
        codec::resample(*blend, fitted.width, fitted.height, codec::kResizeBSpline);
    BitmapPtr picture = newPicture(params, fitted.width, fitted.height);
    paste(*reduced, *picture, 0, 0);
    // A single-colour result, such as an all-black opening, is rejected as if the video could not
    // be opened.
    if (singleColour(*picture)) {
        throw CodecError(GFL_ERROR_FILE_OPEN);
    }
    fillMovieInformation(info, fileName, movie, *picture);
    return picture;
}

BitmapPtr loadMosaic(const char* fileName, const GflLoadParams& params, GflFileInformation* info) {
    checkLayout(params);
    ImgGrabber grabber;
    openVideo(grabber, fileName);
    const ImgGrabber::FrameSize size = grabber.frameSize();
    // The tiles keep the stream's frame size; a frame of another size is resampled bilinearly to
    // it.
    const Size tile{size.width, size.height};
    const std::array<BitmapPtr, 4> frames = mosaicFrames(grabber, tile, codec::kResizeBilinear);

    BitmapPtr mosaic = newPicture(params, tile.width * 2, tile.height * 2);
    layOut(frames, tile, *mosaic, 0, 0);
    fillMovieInformation(info, fileName, factsOf(grabber), *mosaic);
    return mosaic;
}

BitmapPtr loadMosaicThumbnail(const char* fileName, int32_t boxWidth, int32_t boxHeight,
                              const GflLoadParams& params, GflFileInformation* info) {
    checkBox(boxWidth, boxHeight);
    checkLayout(params);
    ImgGrabber grabber;
    openVideo(grabber, fileName);
    const ImgGrabber::FrameSize size = grabber.frameSize();
    // Each tile is fitted into half the box, at least 1 x 1: a 5 x 3 box gives 2 x 1, and a 1 x 1
    // box gives 1 x 1.
    const Size tile = fitInto(Size{size.width, size.height}, std::max(boxWidth / 2, 1),
                              std::max(boxHeight / 2, 1));
    const std::array<BitmapPtr, 4> frames = mosaicFrames(grabber, tile, codec::kResizeBilinear);

    const Size mosaic{tile.width * 2, tile.height * 2};
    // Without GFL_LOAD_BOX_IS_MAXIMUM the picture is the whole box; otherwise it is only as large
    // as the mosaic.
    const bool canvas = (params.flags & GFL_LOAD_BOX_IS_MAXIMUM) == 0;
    BitmapPtr picture = canvas ? newPicture(params, boxWidth, boxHeight)
                               : newPicture(params, mosaic.width, mosaic.height);
    // Centring truncates an odd margin: box 201 wide and mosaic 160 wide gives left = 20, leaving
    // 21 columns on the right.
    const int32_t left = canvas ? (boxWidth - mosaic.width) / 2 : 0;
    const int32_t top = canvas ? (boxHeight - mosaic.height) / 2 : 0;
    layOut(frames, tile, *picture, left, top);
    // The information describes the movie (twice the frame size), not the size of the returned
    // picture.
    fillMovieInformation(info, fileName, factsOf(grabber), *picture);
    return picture;
}

} // namespace dorvane::video
