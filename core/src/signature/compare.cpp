// SPDX-License-Identifier: GPL-3.0-or-later
#include "signature/matrix.h"

#include <array>
#include <cmath>
#include <cstdlib>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace dorvane::signature {
namespace {

// The weights, each at the exact value the comparison has always used; several
// were single-precision numbers, hence the odd decimals.
constexpr double kPenaltyStart = 4.199999809265137; // 4.2 as a single
constexpr double kQuadFactor = 0.7;
constexpr double kStep12 = 45.14999794960022;
constexpr double kStep4 = 17.639997482299805; // single
constexpr double kStep1 = 4.619999885559082;  // single
constexpr double kScale = 191.25;             // 765 / 4: a plain sum of 19 125 maps to 100
constexpr float kSmallAspect = 0.6399999856948853f;
constexpr float kNarrow = 0.550000011920929f;

static_assert(static_cast<double>(static_cast<float>(kPenaltyStart)) == kPenaltyStart);
static_assert(static_cast<double>(static_cast<float>(kStep4)) == kStep4);
static_assert(static_cast<double>(static_cast<float>(kStep1)) == kStep1);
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

// One cell's contribution to the running sum, in the literal's order of
// operations. Returns the three addends so callers can add them one by one.
struct CellTerms {
    double quad = 0;
    double step = 0;
};

CellTerms cellTerms(int d) {
    CellTerms t;
    if (d > kPenaltyStart) {
        t.quad = (kQuadFactor * d) * (d / kPenaltyStart);
        if (d > kStep12) {
            t.step = 12.0 * d;
        } else if (d > kStep4) {
            t.step = 4.0 * d;
        } else if (d > kStep1) {
            t.step = d;
        }
    }
    return t;
}

// Fixed point with 20 fraction bits. Table entries and sums are exact integers,
// so they can be added in any order; each entry is within half a unit of the
// literal's per-cell contribution, and the literal's own rounding over 75
// additions below 2^22 stays under 1e-7. A margin of 1e-4 covers both by far.
constexpr int kFractionBits = 20;
constexpr int64_t kOne = int64_t{1} << kFractionBits;
constexpr int64_t kScaleFixed = 200540160; // 191.25 * 2^20, exact
constexpr int64_t kMargin = kOne / 10000 + 1;
constexpr int kMaxDistance = 765;
constexpr int kExactBelow = 5; // distances up to 4 add only themselves

static_assert(kScaleFixed == static_cast<int64_t>(kScale * kOne));

std::array<int64_t, kMaxDistance + 1> makeFixedTable() {
    std::array<int64_t, kMaxDistance + 1> table{};
    for (int d = 0; d <= kMaxDistance; ++d) {
        const CellTerms t = cellTerms(d);
        // long double holds d + step + quad exactly at this magnitude.
        const long double exact = static_cast<long double>(d) + t.step + t.quad;
        table[d] = static_cast<int64_t>(std::floor(exact * kOne + 0.5L));
    }
    return table;
}

const std::array<int64_t, kMaxDistance + 1> kFixedTerm = makeFixedTable();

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
        sum += d;
        if (d > kPenaltyStart) {
            const CellTerms t = cellTerms(d);
            sum += t.quad;
            sum += t.step;
        }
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
