// SPDX-License-Identifier: GPL-3.0-or-later
#include "signature/matrix.h"

#include <dorvane/cell_cost.h>

#include <array>
#include <cmath>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dorvane::signature {
namespace {

constexpr float kSmallAspect = 0.6399999856948853f;
constexpr float kNarrow = 0.550000011920929f;

static_assert(static_cast<double>(kSmallAspect) == 0.6399999856948853);
static_assert(static_cast<double>(kNarrow) == 0.550000011920929);

// Aspect differences beyond this change nothing about "not similar"; the clamp
// keeps the float-to-int conversion defined for absurd or NaN aspects.
constexpr float kLargestAspectTerm = 1000.0f;

int32_t addAspectTerm(int32_t r, float fa, float fb) {
    if (fa == fb) {
        return r;
    }
    float e = std::fabs(fa - fb) * 10.0f;
    if (!(e <= kLargestAspectTerm)) {
        e = kLargestAspectTerm;
    }
    if (e < kSmallAspect) {
        return r + static_cast<int32_t>(5.0f * e);
    }
    if (fa < kNarrow || fb < kNarrow) {
        return r + static_cast<int32_t>((3u * static_cast<uint32_t>(r)) / 4u);
    }
    return r + static_cast<int32_t>(e);
}

int cellDistance(const MatrixData& a, const MatrixData& b, int i) {
    return std::abs(a.plane0[i] - b.plane0[i]) + std::abs(a.plane1[i] - b.plane1[i]) +
           std::abs(a.plane2[i] - b.plane2[i]);
}

// Fixed point with 20 fraction bits. Table entries and sums are exact integers,
// so they can be added in any order; each entry is within half a unit of the
// literal's per-cell contribution, and the literal's own rounding over 75
// additions below 2^22 stays under 1e-7. A margin of 1e-4 covers both by far.
constexpr int kFractionBits = 20;
constexpr int64_t kOne = int64_t{1} << kFractionBits;
constexpr int64_t kScaleFixed = 200540160; // 191.25 * 2^20, exact
constexpr int64_t kMargin = kOne / 10000 + 1;
constexpr int kExactBelow = 5; // distances up to 4 add only themselves

static_assert(kScaleFixed == static_cast<int64_t>(kScale * kOne));
static_assert(cellCost(kExactBelow - 1) == kExactBelow - 1 && cellCost(kExactBelow) > kExactBelow);

std::array<int64_t, kMaxCellDistance + 1> makeFixedTable() {
    std::array<int64_t, kMaxCellDistance + 1> table{};
    for (int d = 0; d <= kMaxCellDistance; ++d) {
        const CellTerms t = cellTerms(d);
        // long double holds d + step + quad exactly at this magnitude.
        const long double exact = static_cast<long double>(d) + t.step + t.quad;
        table[d] = static_cast<int64_t>(std::floor(exact * kOne + 0.5L));
    }
    return table;
}

const std::array<int64_t, kMaxCellDistance + 1> kFixedTerm = makeFixedTable();

void cellDistances(const MatrixData& a, const MatrixData& b, uint16_t (&d)[32]) {
#if defined(__SSE2__)
    // Cells 0-15 and 9-24 as two overlapping 16-byte loads per plane; every
    // load stays inside the 84-byte record.
    const __m128i zero = _mm_setzero_si128();
    for (int start : {0, 9}) {
        auto absDiff = [&](const uint8_t* pa, const uint8_t* pb) {
            const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pa + start));
            const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pb + start));
            return _mm_or_si128(_mm_subs_epu8(va, vb), _mm_subs_epu8(vb, va));
        };
        const __m128i d0 = absDiff(a.plane0, b.plane0);
        const __m128i d1 = absDiff(a.plane1, b.plane1);
        const __m128i d2 = absDiff(a.plane2, b.plane2);
        const __m128i lo =
            _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(d0, zero), _mm_unpacklo_epi8(d1, zero)),
                          _mm_unpacklo_epi8(d2, zero));
        const __m128i hi =
            _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(d0, zero), _mm_unpackhi_epi8(d1, zero)),
                          _mm_unpackhi_epi8(d2, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + start), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + start + 8), hi);
    }
#else
    for (int i = 0; i < kCells; ++i) {
        d[i] = static_cast<uint16_t>(cellDistance(a, b, i));
    }
#endif
}

} // namespace

int32_t compareLiteral(const MatrixData& a, const MatrixData& b, uint32_t threshold) {
    const double limit = static_cast<double>(threshold) * kScale;
    double sum = 0;
    for (int i = 0; i < kCells; ++i) {
        const int d = cellDistance(a, b, i);
        sum = addCell(sum, d);
        if (sum > limit) {
            return CORE_MATRIX_OVER_THRESHOLD;
        }
    }
    const auto r = static_cast<int32_t>(sum / kScale);
    return addAspectTerm(r, a.aspect, b.aspect);
}

int32_t compareFast(const MatrixData& a, const MatrixData& b, uint32_t threshold) {
    uint16_t d[32];
    cellDistances(a, b, d);

    const int64_t limit = static_cast<int64_t>(threshold) * kScaleFixed;
    int64_t sum = 0;
    unsigned largest = 0;
    for (int block = 0; block < kCells; block += 5) {
        for (int i = block; i < block + 5; ++i) {
            sum += kFixedTerm[d[i]];
            largest |= d[i];
        }
        if (sum > limit + kMargin) {
            return CORE_MATRIX_OVER_THRESHOLD;
        }
    }

    if (largest < kExactBelow) {
        // Only integer distances were added: the literal sum is this integer
        // exactly, so its decisions can be repeated without any doubt.
        const int64_t plain = sum >> kFractionBits;
        if (static_cast<double>(plain) > static_cast<double>(threshold) * kScale) {
            return CORE_MATRIX_OVER_THRESHOLD;
        }
        const auto r = static_cast<int32_t>(static_cast<double>(plain) / kScale);
        return addAspectTerm(r, a.aspect, b.aspect);
    }

    const int64_t rest = sum % kScaleFixed;
    if (sum >= limit - kMargin || rest < kMargin || kScaleFixed - rest < kMargin) {
        return compareLiteral(a, b, threshold);
    }
    return addAspectTerm(static_cast<int32_t>(sum / kScaleFixed), a.aspect, b.aspect);
}

} // namespace dorvane::signature

extern "C" int32_t coreMatrixCompare(const MatrixData* a, const MatrixData* b, uint32_t threshold) {
    if (a == nullptr || b == nullptr) {
        return CORE_MATRIX_OVER_THRESHOLD;
    }
    return dorvane::signature::compareFast(*a, *b, threshold);
}
