// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests of the direct decoders share: a signature made with or
// without them, and the parameters of the signature route.
#pragma once

#include "codec/jpeg_direct.h"
#include "dorvane/core.h"

#include <dorvane/codec.h>

#include <cstdint>
#include <filesystem>

namespace dorvane::test {

// Largest comparison value between the two routes' signatures of one file:
// what resampling differently leaves.
inline constexpr int32_t kNoise = 2;

struct Outcome {
    int32_t code = 0;
    MatrixData signature{};
};

// The file's signature with the direct decoders on or off; they are on again
// afterwards.
inline Outcome signatureWith(bool direct, const std::filesystem::path& file) {
    codec::setDirectDecoding(direct);
    Outcome outcome;
    outcome.code = coreMatrixLoad(file.c_str(), &outcome.signature);
    codec::setDirectDecoding(true);
    return outcome;
}

inline GflLoadParams signatureParams() {
    GflLoadParams params;
    gflGetDefaultThumbnailParams(&params);
    params.flags |= GFL_LOAD_BOX_IS_MAXIMUM | GFL_LOAD_SKIP_ALPHA;
    return params;
}

} // namespace dorvane::test
