// SPDX-License-Identifier: GPL-3.0-or-later
#include "dorvane/core.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace {

// The comparison transcribed independently, step by step, with the weights at
// the exact values of the signature format.
int32_t referenceCompare(const MatrixData& a, const MatrixData& b, uint32_t threshold) {
    // The limit is worked out in double, so even the largest uint32_t threshold, used by a test
    // below, multiplies without wrapping; threshold 0 gives a limit of 0, so the first cell with
    // any difference ends the loop.
    const double limit = threshold * 191.25;
    double sum = 0;
    for (int i = 0; i < 25; ++i) {
        // d adds one cell's differences over the three planes, from 0 to 765. A cell adds d
        // itself, a term that grows with d squared once d passes the first bound, and one extra of
        // 12, 4 or 1 times d, taken from the highest bound d passes. Worked: d = 20 adds 20 +
        // 0.7*20*(20/4.2), about 66.67, + 4*20, about 166.67 in all.
        const int d = std::abs(a.plane0[i] - b.plane0[i]) + std::abs(a.plane1[i] - b.plane1[i]) +
                      std::abs(a.plane2[i] - b.plane2[i]);
        sum += d;
        if (d > 4.199999809265137) {
            sum += (0.7 * d) * (d / 4.199999809265137);
            if (d > 45.14999794960022) {
                sum += 12 * d;
            } else if (d > 17.639997482299805) {
                sum += 4 * d;
            } else if (d > 4.619999885559082) {
                sum += d;
            }
        }
        // The check follows every cell, so a pair far apart returns 101 as soon as the running sum
        // passes the limit, without visiting the remaining cells.
        if (sum > limit) {
            return 101;
        }
    }
    // Truncates: a sum of about 4166.67 gives 21.
    const int r = static_cast<int>(sum / 191.25);
    const float fa = a.aspect;
    const float fb = b.aspect;
    // Equal aspects add nothing; otherwise e is ten times the gap, so 1.5 against 1.3333334 gives
    // about 1.67, which falls through to the last step and adds 1.
    if (fa == fb) {
        return r;
    }
    const float e = std::fabs(fa - fb) * 10.0f;
    // A small gap adds int(5*e): 1.0 against 1.05 gives e of about 0.5 and adds 2.
    if (e < 0.6399999856948853f) {
        return r + static_cast<int>(5.0f * e);
    }
    // A narrow aspect in either record adds three quarters of r with unsigned integer division: r
    // = 21 adds 63/4 = 15.
    if (fa < 0.550000011920929f || fb < 0.550000011920929f) {
        return r + static_cast<int>((3u * static_cast<unsigned>(r)) / 4u);
    }
    return r + static_cast<int>(e);
}

// All 75 plane bytes get v; value-initialisation leaves the movie flag and the padding at zero.
MatrixData flat(uint8_t v, float aspect = 1.0f) {
    MatrixData m{};
    m.aspect = aspect;
    std::memset(m.plane0, v, 25);
    std::memset(m.plane1, v, 25);
    std::memset(m.plane2, v, 25);
    return m;
}

struct CompareCase {
    const char* what;
    MatrixData a;
    MatrixData b;
    uint32_t threshold;
    int32_t expected;
};

// Each expected value follows the reference arithmetic, traced in the cases below; equal records
// give 0 even at threshold 0, because a sum of 0 never passes a limit of 0.
std::vector<CompareCase> documentedCases() {
    std::vector<CompareCase> cases;
    const MatrixData base = flat(100);
    for (uint32_t t : {0u, 35u, 100u}) {
        cases.push_back({"equal records", base, base, t, 0});
    }
    MatrixData one = base;
    one.plane1[7] = 101;
    cases.push_back({"threshold 0, one cell differs by 1", base, one, 0, 101});
    MatrixData ten = base;
    ten.plane2[12] = 110;
    // One cell by 10 adds 10 + about 16.67 + 10, about 36.67: inside threshold 1's limit of 191.25
    // and truncated to 0, but above threshold 0's limit of 0.
    cases.push_back({"one cell by 10, threshold 1", base, ten, 1, 0});
    cases.push_back({"one cell by 10, threshold 100", base, ten, 100, 0});
    cases.push_back({"one cell by 10, threshold 0", base, ten, 0, 101});

    MatrixData twenty = base;
    std::memset(twenty.plane0, 120, 25);
    // Each cell differs by 20 in plane0 and adds about 166.67, 25 cells about 4166.67: under
    // threshold 22's limit of 4207.5 this gives 21, but it passes threshold 21's limit of 4016.25
    // at the 25th cell and gives 101.
    cases.push_back({"25 cells by 20, threshold 22", base, twenty, 22, 21});
    cases.push_back({"25 cells by 20, threshold 21", base, twenty, 21, 101});

    auto withAspect = [](MatrixData m, float aspect) {
        m.aspect = aspect;
        return m;
    };
    cases.push_back({"aspects 1.5 and 1.3333334", withAspect(base, 1.5f),
                     withAspect(twenty, 1.3333334f), 22, 22});
    cases.push_back(
        {"aspects 1.0 and 1.05", withAspect(base, 1.0f), withAspect(twenty, 1.05f), 22, 23});
    // r is 21 again; 0.5 counts as narrow, so 21 + 15 = 36, and threshold 40 keeps the sum clear
    // of the limit.
    cases.push_back(
        {"aspects 0.5 and 0.6", withAspect(base, 0.5f), withAspect(twenty, 0.6f), 40, 36});

    MatrixData black = flat(0);
    MatrixData white = black;
    white.plane0[0] = white.plane1[0] = white.plane2[0] = 255;
    // d = 765 in a single cell adds over 100000, far past threshold 100's limit of 19125.
    cases.push_back({"one cell black against white", black, white, 100, 101});
    return cases;
}

// Each case runs in both argument orders, so the result must not depend on the order, and through
// the reference as well, which ties the reference to the same numbers.
TEST(MatrixCompare, DocumentedExamples) {
    for (const CompareCase& c : documentedCases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(coreMatrixCompare(&c.a, &c.b, c.threshold), c.expected);
        EXPECT_EQ(coreMatrixCompare(&c.b, &c.a, c.threshold), c.expected);
        EXPECT_EQ(referenceCompare(c.a, c.b, c.threshold), c.expected);
    }
}

// At threshold 0 any counted difference returns 101, so a result of 0 shows that the movie flag
// and the padding take no part.
TEST(MatrixCompare, IgnoresTheMovieFlagAndPadding) {
    MatrixData a = flat(50);
    MatrixData b = a;
    b.movie = 1;
    b.pad0 = 0xAB;
    b.pad1 = 0xCDEF;
    EXPECT_EQ(coreMatrixCompare(&a, &b, 0), 0);
}

// Every distance one cell can have, against every threshold of the slider
// and a few far beyond it.
TEST(MatrixCompare, MatchesReferenceForEverySingleCellDistance) {
    const MatrixData base = flat(0, 1.25f);
    std::vector<uint32_t> thresholds;
    for (uint32_t t = 0; t <= 100; ++t) {
        thresholds.push_back(t);
    }
    thresholds.insert(thresholds.end(), {1000u, 100000u, std::numeric_limits<uint32_t>::max()});
    // d fills cell 24's three planes in turn: d = 600 gives 255, 255 and 90. The aspects are
    // equal, so only the per-cell arithmetic and the limit check are compared.
    for (int d = 0; d <= 765; ++d) {
        MatrixData other = base;
        other.plane0[24] = static_cast<uint8_t>(std::min(d, 255));
        other.plane1[24] = static_cast<uint8_t>(std::clamp(d - 255, 0, 255));
        other.plane2[24] = static_cast<uint8_t>(std::clamp(d - 510, 0, 255));
        for (uint32_t t : thresholds) {
            ASSERT_EQ(coreMatrixCompare(&base, &other, t), referenceCompare(base, other, t))
                << "d=" << d << " threshold=" << t;
        }
    }
}

// Pairs as a search meets them: mostly unrelated, some near copies, aspects
// equal, close, far and narrow.
TEST(MatrixCompare, MatchesReferenceOnRandomPairs) {
    std::mt19937 rng(20261212);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> spreadOf(0, 40);
    std::uniform_int_distribution<int> kind(0, 3);
    std::uniform_real_distribution<float> aspectOf(0.3f, 2.5f);
    std::uniform_int_distribution<uint32_t> thresholdOf(0, 110);
    for (int n = 0; n < 300000; ++n) {
        MatrixData a{};
        MatrixData b{};
        // kind is drawn afresh at each call: one pair in four gets spread 255, unrelated pictures,
        // and the rest a spread of 0 to 40, near copies.
        const int spread = kind(rng) == 0 ? 255 : spreadOf(rng);
        std::uniform_int_distribution<int> jitter(-spread, spread);
        // The 75 bytes are filled as one run starting at plane0, which counts on the three planes
        // lying back to back.
        uint8_t* pa = a.plane0;
        uint8_t* pb = b.plane0;
        for (int i = 0; i < 75; ++i) {
            const int v = byte(rng);
            pa[i] = static_cast<uint8_t>(v);
            pb[i] = static_cast<uint8_t>(std::clamp(v + jitter(rng), 0, 255));
        }
        a.aspect = aspectOf(rng);
        switch (kind(rng)) {
        case 0:
            b.aspect = a.aspect;
            break;
        case 1:
            // jitter % 8 lies in -7..7, so the aspects differ by up to 0.07 and e by up to 0.7, on
            // both sides of the 0.64 bound; with spread 0 this case gives equal aspects.
            b.aspect = a.aspect + 0.01f * static_cast<float>(jitter(rng) % 8);
            break;
        default:
            b.aspect = aspectOf(rng);
        }
        // Thresholds run to 110, past the slider's 100.
        const uint32_t t = thresholdOf(rng);
        ASSERT_EQ(coreMatrixCompare(&a, &b, t), referenceCompare(a, b, t)) << "pair " << n;
    }
}

TEST(MatrixCompare, AbsurdAspectsStayDefined) {
    MatrixData a = flat(10, 1.0f);
    MatrixData b = flat(10, std::numeric_limits<float>::quiet_NaN());
    // A NaN aspect and a huge one must still give a result above the threshold, never a match.
    EXPECT_GT(coreMatrixCompare(&a, &b, 35), 35);
    b.aspect = 1e30f;
    EXPECT_GT(coreMatrixCompare(&a, &b, 35), 35);
}

TEST(MatrixMake, UniformBufferFillsPlanesAndLeavesTheRest) {
    std::vector<uint8_t> pixels(CORE_MATRIX_PIXELS_BYTES);
    for (size_t i = 0; i < pixels.size(); i += 3) {
        pixels[i] = 10;
        pixels[i + 1] = 20;
        pixels[i + 2] = 250;
    }
    // Prefilled with 0x5A so that any byte coreMatrixMake does not write stays recognisable.
    MatrixData out;
    std::memset(&out, 0x5A, sizeof(out));
    coreMatrixMake(pixels.data(), &out);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&out);
    // Bytes 0 to 3 and 79 to 83 lie outside the planes and must keep 0x5A.
    for (int i : {0, 1, 2, 3, 79, 80, 81, 82, 83}) {
        EXPECT_EQ(bytes[i], 0x5A) << "byte " << i;
    }
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(out.plane0[i], 10);
        EXPECT_EQ(out.plane1[i], 20);
        EXPECT_EQ(out.plane2[i], 250);
    }
}

TEST(MatrixMake, CellsAverageTheirOwnTwentyByTwentyPixels) {
    // Every pixel's bytes encode its position, so each cell has its own mean.
    std::vector<uint8_t> pixels(CORE_MATRIX_PIXELS_BYTES);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            uint8_t* p = &pixels[(y * 100 + x) * 3];
            p[0] = static_cast<uint8_t>(x * 2);
            p[1] = static_cast<uint8_t>(y * 2 + 1);
            p[2] = static_cast<uint8_t>((x * 7 + y * 13) % 256);
        }
    }
    MatrixData out{};
    coreMatrixMake(pixels.data(), &out);
    // Cells go row by row, five to a row: cell 7 is row 1, column 2, pixels x 40..59 and y 20..39,
    // with means of 99 for plane0 and 60 for plane1. The expected values are truncated means over
    // the cell's 400 pixels.
    for (int cell = 0; cell < 25; ++cell) {
        unsigned sums[3] = {0, 0, 0};
        for (int y = (cell / 5) * 20; y < (cell / 5) * 20 + 20; ++y) {
            for (int x = (cell % 5) * 20; x < (cell % 5) * 20 + 20; ++x) {
                for (int c = 0; c < 3; ++c) {
                    sums[c] += pixels[(y * 100 + x) * 3 + c];
                }
            }
        }
        EXPECT_EQ(out.plane0[cell], sums[0] / 400) << "cell " << cell;
        EXPECT_EQ(out.plane1[cell], sums[1] / 400) << "cell " << cell;
        EXPECT_EQ(out.plane2[cell], sums[2] / 400) << "cell " << cell;
    }
}

} // namespace
