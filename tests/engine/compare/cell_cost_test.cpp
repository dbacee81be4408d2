// SPDX-License-Identifier: GPL-3.0-or-later
// The pruning's bounds and the comparison share one per-cell cost. Over every
// pair of cell distances: the bound's tables stay below that cost and close to
// it, the comparison adds exactly that cost, and a pair the bounds rule out is
// one the comparison answers with 101. A weight changed on one side only
// breaks the first or the second.
#include "search/SignatureTree.h"

#include <dorvane/cell_cost.h>
#include <dorvane/core.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace {

using dorvane::signature::addCell;
using dorvane::signature::cellCost;
using dorvane::signature::kMaxCellDistance;
using dorvane::signature::kScale;

// 1/256, the unit of the bound's tables.
constexpr double kUnits = 256.0;

// Cell `cell` of m set `distance` away from 0, spread over the three planes.
void setCell(MatrixData& m, int cell, int distance) {
    m.plane0[cell] = static_cast<std::uint8_t>(std::min(distance, 255));
    m.plane1[cell] = static_cast<std::uint8_t>(std::clamp(distance - 255, 0, 255));
    m.plane2[cell] = static_cast<std::uint8_t>(std::max(distance - 510, 0));
}

// Signatures of aspect 1: all planes 0, and one whose cells lie the given
// distances away from it.
struct Pair {
    MatrixData zero{};
    MatrixData other{};
    Pair() { zero.aspect = other.aspect = 1.0f; }
};

// The comparison's running sum over cells at these distances, in cell order.
double runningSum(std::initializer_list<int> distances) {
    double sum = 0;
    for (const int d : distances) {
        sum = addCell(sum, d);
    }
    return sum;
}

TEST(CellCost, TheBoundsTablesStayBelowTheCostAndCloseToIt) {
    const ::Pruning::CostBound bound(35);
    for (int d = 0; d <= kMaxCellDistance; ++d) {
        const double cost = kUnits * cellCost(d);
        ASSERT_LE(bound.cellCost(d), cost) << d;
        // Within one unit: a cost the bound took from anywhere else shows here.
        ASSERT_GT(bound.cellCost(d) + 1.0, cost - 0.01) << d;
    }
    for (int d1 = 0; d1 <= kMaxCellDistance; ++d1) {
        for (int d2 = 0; d2 <= kMaxCellDistance; ++d2) {
            const double cost = kUnits * (cellCost(d1) + cellCost(d2));
            ASSERT_LE(bound.cellCost(d1) + bound.cellCost(d2), cost) << d1 << ' ' << d2;
            // The row bound's convex g on the pair's mean, twice: rowCost(5 x)
            // is 5 g(x), and g grows, so the gap rounded down is below it.
            const auto gap = static_cast<std::uint32_t>(5 * (d1 + d2) / 2);
            ASSERT_LE(2.0 * bound.rowCost(gap), 5.0 * cost) << d1 << ' ' << d2;
        }
    }
}

TEST(CellCost, TheComparisonAddsExactlyTheSharedCost) {
    // Per pair, the thresholds on either side of the sum: the answer is the
    // sum's whole multiples of the scale, or 101 once the sum passes the limit.
    for (int d1 = 0; d1 <= kMaxCellDistance; ++d1) {
        for (int d2 = 0; d2 <= kMaxCellDistance; ++d2) {
            // Two cells at varying places, so every load of the comparison
            // is used; the earlier cell is added first.
            const int first = d1 % 24;
            const int second = first + 1 + d2 % (24 - first);
            Pair pair;
            setCell(pair.other, first, d1);
            setCell(pair.other, second, d2);
            const double sum = runningSum({d1, d2});
            const auto whole = static_cast<std::uint32_t>(sum / kScale);
            ASSERT_EQ(coreMatrixCompare(&pair.zero, &pair.other, whole + 1),
                      static_cast<std::int32_t>(whole))
                << d1 << ' ' << d2;
            ASSERT_EQ(coreMatrixCompare(&pair.zero, &pair.other, whole),
                      sum > whole * kScale ? 101 : static_cast<std::int32_t>(whole))
                << d1 << ' ' << d2;
        }
    }
}

struct Arrangement {
    const char* what;
    // The pair of signatures with cell distances d1 and d2 in it.
    Pair (*make)(int d1, int d2);
};

const Arrangement kArrangements[] = {
    {"two cells of one row",
     [](int d1, int d2) {
         Pair pair;
         setCell(pair.other, 5, d1);
         setCell(pair.other, 8, d2);
         return pair;
     }},
    {"two cells of different rows",
     [](int d1, int d2) {
         Pair pair;
         setCell(pair.other, 2, d1);
         setCell(pair.other, 21, d2);
         return pair;
     }},
    {"every cell, by turns",
     [](int d1, int d2) {
         Pair pair;
         for (int cell = 0; cell < 25; ++cell) {
             setCell(pair.other, cell, cell % 2 == 0 ? d1 : d2);
         }
         return pair;
     }},
};

TEST(CellCost, APairTheBoundsRuleOutIsOneTheComparisonAnswersWith101) {
    std::vector<::Pruning::CostBound> bounds;
    const std::uint32_t thresholds[] = {0, 1, 5, 10, 22, 35, 60, 100};
    for (const std::uint32_t threshold : thresholds) {
        bounds.emplace_back(threshold);
    }
    for (const Arrangement& arrangement : kArrangements) {
        SCOPED_TRACE(arrangement.what);
        std::size_t ruledOut = 0;
        std::size_t kept = 0;
        for (int d1 = 0; d1 <= kMaxCellDistance; ++d1) {
            for (int d2 = 0; d2 <= kMaxCellDistance; ++d2) {
                const Pair pair = arrangement.make(d1, d2);
                const ::Pruning::Planes a = ::Pruning::planesOf(pair.zero);
                const ::Pruning::Planes b = ::Pruning::planesOf(pair.other);
                const ::Pruning::Features fa = ::Pruning::featuresOf(a);
                const ::Pruning::Features fb = ::Pruning::featuresOf(b);
                std::uint16_t rows[5];
                std::uint16_t sums[5];
                ::Pruning::rowDistances(a, b, rows);
                ::Pruning::rowGaps(fa, fb, fb, sums);
                const std::uint32_t l1 = ::Pruning::distanceL1(a, b);
                for (std::size_t k = 0; k < bounds.size(); ++k) {
                    const ::Pruning::CostBound& bound = bounds[k];
                    if (l1 > bound.farthest() || bound.rowsExceed(rows) || bound.rowsExceed(sums)) {
                        ++ruledOut;
                        ASSERT_EQ(coreMatrixCompare(&pair.zero, &pair.other, thresholds[k]), 101)
                            << d1 << ' ' << d2 << " threshold " << thresholds[k];
                    } else {
                        ++kept;
                    }
                }
            }
        }
        // Both answers occur, so neither check above is empty.
        EXPECT_GT(ruledOut, 0u);
        EXPECT_GT(kept, 0u);
    }
}

} // namespace
