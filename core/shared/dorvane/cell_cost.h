// SPDX-License-Identifier: GPL-3.0-or-later
// What one cell adds to the difference of two signatures, for the comparison
// in the core library and for the search's pruning, which skips a pair only
// while its bound stays below this very cost. Both take it from here, so a
// change of a weight reaches both at once.
//
// Internal to the program: not part of the core library's C interface, and
// reached only through the dorvane_signature_cost build target.
#pragma once

namespace dorvane::signature {

// The weights, each at the exact value the comparison has always used; several
// were single-precision numbers, hence the odd decimals.
inline constexpr double kPenaltyStart = 4.199999809265137; // 4.2 as a single
inline constexpr double kQuadFactor = 0.7;
inline constexpr double kStep12 = 45.14999794960022;
inline constexpr double kStep4 = 17.639997482299805; // single
inline constexpr double kStep1 = 4.619999885559082;  // single
inline constexpr double kScale = 191.25;             // 765 / 4: a plain sum of 19 125 maps to 100

static_assert(static_cast<double>(static_cast<float>(kPenaltyStart)) == kPenaltyStart);
static_assert(static_cast<double>(static_cast<float>(kStep4)) == kStep4);
static_assert(static_cast<double>(static_cast<float>(kStep1)) == kStep1);

// A cell's distance: the byte distances of its three planes added up.
inline constexpr int kMaxCellDistance = 3 * 255;

// What a cell at distance d adds besides d itself: from d = 5 on a quadratic
// term and a step, both 0 below.
struct CellTerms {
    double quad = 0;
    double step = 0;
};

constexpr CellTerms cellTerms(int d) noexcept {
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

// The running sum after a cell at distance d: d, then the quadratic term, then
// the step, each added on its own. The order decides the rounding, so every
// caller that repeats the comparison's arithmetic adds cells through here.
constexpr double addCell(double sum, int d) noexcept {
    const CellTerms t = cellTerms(d);
    sum += d;
    sum += t.quad;
    sum += t.step;
    return sum;
}

// One cell's cost on its own, as the comparison adds it to an empty sum.
constexpr double cellCost(int d) noexcept {
    return addCell(0.0, d);
}

} // namespace dorvane::signature
