// SPDX-License-Identifier: GPL-3.0-or-later
// The memory one decode may take, judged from a picture's header before any
// pixel is decoded. A picture over it is refused with GFL_ERROR_TOO_LARGE, so
// that no file can make the decoders ask for more memory than the machine
// has (GLib aborts the process when an allocation fails).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vips/vips.h>

namespace dorvane::codec {

// Working memory allowed to one decode.
constexpr uint64_t kDecodeBudget = uint64_t{1} << 30;

// What the picture is decoded into.
enum class DecodeTarget {
    Thumbnail, // reduced into a box (decoders that shrink while they decode
               // need little)
    Full,      // the whole picture at its own size
};

// The tile size of a tiled TIFF; zero for pictures stored otherwise.
struct Tiles {
    uint32_t width = 0;
    uint32_t height = 0;
};

// Bytes the decode of the picture whose header libvips read (through
// `loader`, its operation name) is expected to take at most. A tiled TIFF's
// thumbnail is decoded one row of tiles at a time.
uint64_t workingMemory(const VipsImage& header, const char* loader, DecodeTarget target,
                       Tiles tiles = {});

// Throws CodecError(GFL_ERROR_TOO_LARGE) when workingMemory exceeds the budget.
void checkBudget(const VipsImage& header, const char* loader, DecodeTarget target,
                 Tiles tiles = {});

// ImageMagick decodes a whole picture while it reads the header: BMP and PSD
// sizes are read from the first bytes instead, and a picture over the budget
// is refused before it reaches ImageMagick.
void checkMagickHead(const uint8_t* head, size_t size);

} // namespace dorvane::codec
