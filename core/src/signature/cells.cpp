// SPDX-License-Identifier: GPL-3.0-or-later
#include "signature/matrix.h"

#include "runtime/scratch.h"

#include <cstring>

namespace dorvane::signature {

void makeCells(const uint8_t* pixels, size_t stride, MatrixData& out) {
    uint32_t local[runtime::kScratchAccumulators];
    // Without a scratch block the stack array serves; either way it holds 5 cells times 3
    // channels.
    uint32_t* acc = runtime::threadScratch();
    if (acc == nullptr) {
        acc = local;
    }
    constexpr uint32_t kPixelsPerCell = kCellSide * kCellSide;
    for (int band = 0; band < kGrid; ++band) {
        // Cleared for each band because the block is reused across bands and kept between calls.
        std::memset(acc, 0, sizeof(uint32_t) * runtime::kScratchAccumulators);
        for (int row = 0; row < kCellSide; ++row) {
            // Each row reads only its first 300 bytes (100 pixels); a larger stride skips the
            // rest.
            const uint8_t* p = pixels + (band * kCellSide + row) * stride;
            for (int cell = 0; cell < kGrid; ++cell) {
                uint32_t* c = acc + cell * 3;
                for (int x = 0; x < kCellSide; ++x, p += 3) {
                    c[0] += p[0];
                    c[1] += p[1];
                    c[2] += p[2];
                }
            }
        }
        for (int cell = 0; cell < kGrid; ++cell) {
            const int index = band * kGrid + cell;
            // A cell sum is at most 400 × 255 = 102000, so it fits; division truncates, e.g. 50999
            // / 400 gives 127.
            out.plane0[index] = static_cast<uint8_t>(acc[cell * 3] / kPixelsPerCell);
            out.plane1[index] = static_cast<uint8_t>(acc[cell * 3 + 1] / kPixelsPerCell);
            out.plane2[index] = static_cast<uint8_t>(acc[cell * 3 + 2] / kPixelsPerCell);
        }
    }
}

} // namespace dorvane::signature

extern "C" void coreMatrixMake(const uint8_t* pixels, MatrixData* out) {
    if (pixels == nullptr || out == nullptr) {
        return;
    }
    // The picture rows are packed tightly, 300 bytes apart; aspect and movie are left as the
    // caller had them.
    dorvane::signature::makeCells(pixels, dorvane::signature::kSide * 3, *out);
}
