// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/png_direct.h"

#include "codec/budget.h"
#include "codec/cancel.h"
#include "codec/jpeg_direct.h"
#include "codec/reduce_rgb.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <spng.h>
#include <vector>

namespace dorvane::codec {
namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// Blocks averaged in one row of the shrunk picture, as more than this would
// be a picture libvips's route refuses anyway.
constexpr size_t kMaxShrunkBytes = size_t{64} << 20;

struct ContextFree {
    void operator()(spng_ctx* context) const noexcept { spng_ctx_free(context); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

struct Stream {
    const GflLoadParams* params;
    void* handle;
};

// libspng asks for exactly `length` bytes.
int readStream(spng_ctx*, void* user, void* to, size_t length) {
    auto* stream = static_cast<Stream*>(user);
    auto* bytes = static_cast<uint8_t*>(to);
    while (length > 0) {
        const int64_t got =
            stream->params->callbacks.read(stream->handle, bytes, static_cast<int64_t>(length));
        if (got < 0) {
            return SPNG_IO_ERROR;
        }
        if (got == 0) {
            return SPNG_IO_EOF;
        }
        bytes += got;
        length -= static_cast<size_t>(got);
    }
    return 0;
}

// Buffers a thread keeps from one picture to the next.
struct Buffers {
    std::vector<uint8_t> row;    // one decoded row
    std::vector<uint32_t> sums;  // the blocks of the rows being averaged
    std::vector<uint8_t> shrunk; // the averaged blocks, packed RGB
    ReduceScratch scratch;
};

// Decodes the picture into buffers.shrunk, averaging blocks of `block` x
// `block` pixels; false when libspng stops on the file or the file is not
// one for this path.
bool decodeShrunk(spng_ctx* context, const spng_ihdr& header, int32_t block, Buffers& b,
                  int32_t& shrunkWidth, int32_t& shrunkHeight) {
    const bool grey = header.color_type == SPNG_COLOR_TYPE_GRAYSCALE;
    const auto width = static_cast<int32_t>(header.width);
    const auto height = static_cast<int32_t>(header.height);
    shrunkWidth = (width + block - 1) / block;
    shrunkHeight = (height + block - 1) / block;
    const size_t shrunkRow = size_t(shrunkWidth) * 3;
    if (shrunkRow * shrunkHeight > kMaxShrunkBytes) {
        return false;
    }
    if (spng_decode_image(context, nullptr, 0, SPNG_FMT_PNG, SPNG_DECODE_PROGRESSIVE) != 0) {
        return false;
    }
    const size_t rowBytes = size_t(width) * (grey ? 1 : 3);
    b.row.resize(rowBytes);
    b.sums.assign(shrunkRow, 0);
    b.shrunk.resize(shrunkRow * shrunkHeight);
    int32_t rowsInBlock = 0;
    int32_t outRow = 0;
    for (int32_t y = 0; y < height; ++y) {
        throwIfCancelled();
        const int status = spng_decode_row(context, b.row.data(), rowBytes);
        if (status != 0 && !(status == SPNG_EOI && y == height - 1)) {
            return false;
        }
        const uint8_t* p = b.row.data();
        uint32_t* sum = b.sums.data();
        for (int32_t x = 0; x < width; x += block, sum += 3) {
            const int32_t end = std::min(x + block, width);
            uint32_t r = 0;
            uint32_t g = 0;
            uint32_t bl = 0;
            if (grey) {
                for (int32_t i = x; i < end; ++i, ++p) {
                    r += *p;
                }
                g = bl = r;
            } else {
                for (int32_t i = x; i < end; ++i, p += 3) {
                    r += p[0];
                    g += p[1];
                    bl += p[2];
                }
            }
            sum[0] += r;
            sum[1] += g;
            sum[2] += bl;
        }
        if (++rowsInBlock == block || y == height - 1) {
            uint8_t* to = b.shrunk.data() + shrunkRow * outRow;
            for (int32_t x = 0; x < shrunkWidth; ++x) {
                const uint32_t across = static_cast<uint32_t>(std::min(block, width - x * block));
                const uint32_t count = across * static_cast<uint32_t>(rowsInBlock);
                for (int c = 0; c < 3; ++c) {
                    to[x * 3 + c] = static_cast<uint8_t>((b.sums[x * 3 + c] + count / 2) / count);
                }
            }
            std::fill(b.sums.begin(), b.sums.end(), 0u);
            rowsInBlock = 0;
            ++outRow;
        }
    }
    // The chunks after the pixels, up to the end: a file cut short there is
    // damaged for libvips too.
    return spng_decode_chunks(context) == 0;
}

} // namespace

BitmapPtr loadPngReduced(const Input& input, int32_t boxWidth, int32_t boxHeight,
                         const GflLoadParams& params) {
    if (!directDecoding() || boxWidth <= 0 || boxHeight <= 0 || !directParamsUsable(params)) {
        return nullptr;
    }
    throwIfCancelled();
    Context context(spng_ctx_new(0));
    if (!context) {
        return nullptr;
    }
    Stream stream{&params, nullptr};
    int64_t start = -1;
    if (const auto* memory = std::get_if<MemoryInput>(&input)) {
        if (memory->data == nullptr || memory->size < sizeof(kSignature) ||
            std::memcmp(memory->data, kSignature, sizeof(kSignature)) != 0 ||
            spng_set_png_buffer(context.get(), memory->data, memory->size) != 0) {
            return nullptr;
        }
    } else {
        const auto& cb = params.callbacks;
        if (cb.read == nullptr || cb.tell == nullptr || cb.seek == nullptr) {
            return nullptr;
        }
        stream.handle = std::get<StreamInput>(input).handle;
        start = cb.tell(stream.handle);
        uint8_t head[sizeof(kSignature)] = {};
        const bool png = start >= 0 &&
                         cb.read(stream.handle, head, sizeof(head)) == int64_t{sizeof(head)} &&
                         std::memcmp(head, kSignature, sizeof(head)) == 0;
        if (start < 0 || cb.seek(stream.handle, start, GFL_SEEK_SET) != 0 || !png ||
            spng_set_png_stream(context.get(), readStream, &stream) != 0) {
            if (start >= 0) {
                cb.seek(stream.handle, start, GFL_SEEK_SET);
            }
            return nullptr;
        }
    }
    // Leaves a stream where the libvips route expects it.
    auto decline = [&]() -> BitmapPtr {
        context.reset();
        if (start >= 0) {
            params.callbacks.seek(stream.handle, start, GFL_SEEK_SET);
        }
        return nullptr;
    };

    spng_ihdr header{};
    if (spng_get_ihdr(context.get(), &header) != 0 || header.bit_depth != 8 ||
        header.interlace_method != 0 ||
        (header.color_type != SPNG_COLOR_TYPE_TRUECOLOR &&
         header.color_type != SPNG_COLOR_TYPE_GRAYSCALE)) {
        return decline();
    }
    // Transparency (libvips flattens or drops it) and an Exif chunk (which
    // may turn the picture) are left to libvips.
    spng_trns transparency{};
    spng_exif exif{};
    if (spng_get_trns(context.get(), &transparency) != SPNG_ECHUNKAVAIL ||
        spng_get_exif(context.get(), &exif) != SPNG_ECHUNKAVAIL) {
        return decline();
    }
    const auto width = static_cast<int32_t>(header.width);
    const auto height = static_cast<int32_t>(header.height);
    const uint64_t channels = header.color_type == SPNG_COLOR_TYPE_GRAYSCALE ? 1 : 3;
    // The libvips route decodes a PNG whole: past its budget it refuses the
    // file, and so must this one.
    if (uint64_t(header.width) * header.height * channels > kDecodeBudget) {
        return decline();
    }
    const double shrink =
        std::max(static_cast<double>(width) / boxWidth, static_cast<double>(height) / boxHeight);
    if (width <= 0 || height <= 0 || shrink <= 1.0) {
        return decline();
    }
    const double scale = 1.0 / shrink;
    const auto outWidth = static_cast<int32_t>(width * scale + 0.5);
    const auto outHeight = static_cast<int32_t>(height * scale + 0.5);
    if (std::min(outWidth, outHeight) < 2) {
        return decline();
    }
    // Blocks averaged first, leaving at least a factor of two to the taps.
    const int32_t block = std::max(1, static_cast<int32_t>(std::floor(shrink / 2.0)));

    thread_local Buffers buffers;
    int32_t shrunkWidth = 0;
    int32_t shrunkHeight = 0;
    if (!decodeShrunk(context.get(), header, block, buffers, shrunkWidth, shrunkHeight)) {
        return decline();
    }
    reduceRgb(buffers.shrunk.data(), shrunkWidth, shrunkHeight, outWidth, outHeight,
              buffers.scratch);
    BitmapPtr bitmap =
        uprightBitmap(buffers.scratch.reduced.data(), outWidth, outHeight, 1, params, 72);
    buffers.scratch.trim();
    if (buffers.shrunk.capacity() > (size_t{8} << 20)) {
        std::vector<uint8_t>().swap(buffers.shrunk);
    }
    return bitmap;
}

} // namespace dorvane::codec
