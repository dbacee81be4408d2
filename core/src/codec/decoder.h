// SPDX-License-Identifier: GPL-3.0-or-later
// Decoding and encoding of still pictures through libvips. Every function
// throws CodecError: 2 for a damaged picture, 5 when a picture is too large to
// hold, 6 when no decoder knows the content, 50 for bad parameters.
#pragma once

#include "codec/picture.h"

#include <cstddef>
#include <cstdint>
#include <variant>

namespace dorvane::codec {

// A picture file held in memory; the bytes must outlive the call.
struct MemoryInput {
    const uint8_t* data;
    size_t size;
};

// A picture file read through the callbacks of the load parameters.
struct StreamInput {
    void* handle;
};

using Input = std::variant<MemoryInput, StreamInput>;

// The whole picture at its own size, turned upright by its orientation tag,
// in the parameters' colour model, origin and line padding.
BitmapPtr loadFull(const Input& input, const GflLoadParams& params, GflFileInformation* info);

// The picture reduced to fit inside boxWidth x boxHeight with its aspect kept,
// upright. JPEG, WebP and HEIF pictures are decoded at reduced size, so a
// large photograph never passes through memory whole. Smaller pictures are
// enlarged to the box unless GFL_LOAD_BOX_IS_MAXIMUM is set.
BitmapPtr loadThumbnail(const Input& input, int32_t boxWidth, int32_t boxHeight,
                        const GflLoadParams& params, GflFileInformation* info);

// Encodes the picture in the parameters' format and writes it through their
// write callback (4 when the callback fails, 10 for a format that cannot be
// written).
void save(const GflBitmap& bitmap, const GflSaveParams& params, void* handle);

} // namespace dorvane::codec
