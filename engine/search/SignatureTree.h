// SPDX-License-Identifier: GPL-3.0-or-later
// Skipping pairs that cannot be similar, without changing a single result.
//
// Why a skipped pair can never match: coreMatrixCompare adds, per cell, a
// cost f(d) >= 0 that grows with the cell's distance d (the byte distances of
// its three planes added up), and answers 101 once the running sum passes
// limit = threshold x 191.25. Let g be the largest convex function below f
// (the lower hull of f at d = 0..765). By Jensen, n cells whose distances add
// up to at least D cost at least n g(D / n). Two bounds follow:
// - all 25 cells: a pair whose 75 byte distances add up to more than
//   farthest() (the largest D with 25 g(D / 25) <= limit) cannot match;
// - row by row of 5 cells: the distance of a row's plane sums (5 cells of one
//   plane added up) is at most the byte distances of that row, so a node whose
//   sums lie in known ranges costs every query at least sum over rows of
//   5 g(row gap / 5) - when that passes the limit, nothing in it can match.
// f is the comparison's own per-cell cost (dorvane/cell_cost.h, shared with
// the core library), rounded down by 1e-6 (far more than the double rounding
// of 75 additions, below 1e-8), and the limit is raised by 0.01: a skipped
// pair is one the comparison answers with 101.
//
// SignatureTree: a k-d tree over the 15 row sums (split at the median of the
// widest sum), leaves of 64 signatures; a query walks the nodes the row bound
// lets through and compares the leaf signatures within farthest() of it.
// Built once, then read by any number of threads.
#pragma once

#include <dorvane/core.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace Pruning {

// The 75 plane bytes of a signature by row of cells: row r holds the five
// cells of plane 0, then of plane 1 and plane 2 in bytes 16 r ... 16 r + 14;
// byte 16 r + 15 is 0.
struct alignas(16) Planes {
    std::uint8_t v[80];
};

// Lower bounds of coreMatrixCompare's running sum for one threshold.
class CostBound {
public:
    explicit CostBound(std::uint32_t threshold);

    // False when nothing can ever pass the limit (a very large threshold):
    // then pruning is pointless and callers scan plainly.
    bool prunes() const noexcept { return prunes_; }

    // Cost of one cell distance (0..765), rounded down, in 1/256 units.
    std::uint32_t cellCost(int distance) const noexcept { return table_[distance]; }

    // 5 g(gap / 5): at most the cost of a row of cells whose byte distances
    // add up to gap (0 ... 5 x 765); rounded down, in 1/256 units.
    std::uint32_t rowCost(std::uint32_t gap) const noexcept { return rowTable_[gap]; }

    // The largest sum of the 75 byte distances (L1) a pair within the limit
    // can have: 25 g(L1 / 25) stays within the limit up to it.
    std::uint32_t farthest() const noexcept { return farthest_; }

    // Whether the sum must pass the limit when, row of cells by row of cells,
    // the byte distances of the row add up to at least rowGaps[row]: each row
    // costs at least 5 g(gap / 5).
    bool rowsExceed(const std::uint16_t (&rowGaps)[5]) const noexcept {
        std::uint64_t sum = 0;
        for (const std::uint16_t gap : rowGaps) {
            sum += rowTable_[gap];
        }
        return prunes_ && sum > limit_;
    }

private:
    std::array<std::uint32_t, 766> table_{};
    std::array<std::uint32_t, 5 * 765 + 1> rowTable_{}; // 5 g(gap / 5), 1/256 units
    std::uint64_t limit_ = 0;                           // 1/256 units
    std::uint32_t farthest_ = 0;
    bool prunes_ = true;
};

// The plane bytes of m, padded.
Planes planesOf(const MatrixData& m) noexcept;

// Sums over the rows of cells, per plane (15 of them, padded to 16). The
// distances of these sums add up to at most the L1 distance of the bytes, and
// they vary far more between pictures than within a few similar ones, so a
// tree over them separates well.
struct alignas(16) Features {
    std::uint16_t v[16];
};
Features featuresOf(const Planes& p) noexcept;

// Per row of cells, the distances of a's three plane sums to the ranges
// lo..hi, added up: at most the byte distances of that row to any signature
// whose sums lie in the ranges.
inline void rowGaps(const Features& a, const Features& lo, const Features& hi,
                    std::uint16_t (&rows)[5]) noexcept {
    alignas(16) std::uint16_t gap[16];
#if defined(__SSE2__)
    for (int k = 0; k < 16; k += 8) {
        const __m128i va = _mm_load_si128(reinterpret_cast<const __m128i*>(a.v + k));
        const __m128i vl = _mm_load_si128(reinterpret_cast<const __m128i*>(lo.v + k));
        const __m128i vh = _mm_load_si128(reinterpret_cast<const __m128i*>(hi.v + k));
        _mm_store_si128(reinterpret_cast<__m128i*>(gap + k),
                        _mm_or_si128(_mm_subs_epu16(vl, va), _mm_subs_epu16(va, vh)));
    }
#else
    for (int k = 0; k < 16; ++k) {
        gap[k] = a.v[k] < lo.v[k] ? lo.v[k] - a.v[k] : (a.v[k] > hi.v[k] ? a.v[k] - hi.v[k] : 0);
    }
#endif
    for (int row = 0; row < 5; ++row) {
        rows[row] = static_cast<std::uint16_t>(gap[row] + gap[5 + row] + gap[10 + row]);
    }
}

// The sum of the 75 byte distances.
inline std::uint32_t distanceL1(const Planes& a, const Planes& b) noexcept {
#if defined(__SSE2__)
    __m128i sum = _mm_setzero_si128();
    for (int k = 0; k < 80; k += 16) {
        const __m128i va = _mm_load_si128(reinterpret_cast<const __m128i*>(a.v + k));
        const __m128i vb = _mm_load_si128(reinterpret_cast<const __m128i*>(b.v + k));
        sum = _mm_add_epi64(sum, _mm_sad_epu8(va, vb));
    }
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(sum) +
                                      _mm_cvtsi128_si32(_mm_srli_si128(sum, 8)));
#else
    std::uint32_t sum = 0;
    for (int k = 0; k < 75; ++k) {
        sum += static_cast<std::uint32_t>(a.v[k] > b.v[k] ? a.v[k] - b.v[k] : b.v[k] - a.v[k]);
    }
    return sum;
#endif
}

// Per row of cells, the byte distances of a and b added up.
inline void rowDistances(const Planes& a, const Planes& b, std::uint16_t (&rows)[5]) noexcept {
#if defined(__SSE2__)
    for (int row = 0; row < 5; ++row) {
        const __m128i va = _mm_load_si128(reinterpret_cast<const __m128i*>(a.v + 16 * row));
        const __m128i vb = _mm_load_si128(reinterpret_cast<const __m128i*>(b.v + 16 * row));
        const __m128i sad = _mm_sad_epu8(va, vb);
        rows[row] = static_cast<std::uint16_t>(_mm_cvtsi128_si32(sad) +
                                               _mm_cvtsi128_si32(_mm_srli_si128(sad, 8)));
    }
#else
    for (int row = 0; row < 5; ++row) {
        std::uint32_t sum = 0;
        for (int k = 16 * row; k < 16 * row + 16; ++k) {
            sum += static_cast<std::uint32_t>(a.v[k] > b.v[k] ? a.v[k] - b.v[k] : b.v[k] - a.v[k]);
        }
        rows[row] = static_cast<std::uint16_t>(sum);
    }
#endif
}

class SignatureTree {
public:
    // One signature to hold: its matrix and the number the caller knows it by.
    struct Item {
        std::uint32_t id = 0;
        const MatrixData* matrix = nullptr;
    };

    // Copies the matrices; the items need not outlive the tree.
    explicit SignatureTree(const std::vector<Item>& items);

    std::size_t size() const noexcept { return ids_.size(); }

    // Calls visit(id, matrix) for every signature with an id above `after`
    // that the bounds cannot rule out, in no particular order.
    template <class Visit>
    void search(const MatrixData& query, const CostBound& bound, std::uint32_t after,
                Visit&& visit) const;

private:
    struct Node {
        // The range of every feature of the node's signatures.
        Features featureLo{};
        Features featureHi{};
        std::uint32_t begin = 0; // range in records_/ids_
        std::uint32_t end = 0;
        std::uint32_t left = 0; // children; 0 for a leaf (the root is never a child)
        std::uint32_t right = 0;
        std::uint32_t maxId = 0;
    };

    std::uint32_t build(std::vector<std::uint32_t>& order, std::uint32_t begin, std::uint32_t end,
                        const std::vector<Item>& items, const std::vector<Planes>& planes,
                        const std::vector<Features>& features);

    std::vector<Node> nodes_;
    std::vector<MatrixData> records_; // in tree order
    std::vector<Planes> planes_;      // the same, for L1 distances
    std::vector<std::uint32_t> ids_;
};

template <class Visit>
void SignatureTree::search(const MatrixData& query, const CostBound& bound, std::uint32_t after,
                           Visit&& visit) const {
    if (nodes_.empty()) {
        return;
    }
    const Planes q = planesOf(query);
    const Features qf = featuresOf(q);
    const std::uint32_t farthest = bound.farthest();
    // Depth is about log2(size / leaf size) + a few; 64 levels is far beyond.
    std::uint32_t stack[64];
    int top = 0;
    stack[top++] = 0;
    while (top > 0) {
        const Node& node = nodes_[stack[--top]];
        if (node.maxId <= after) {
            continue;
        }
        std::uint16_t rows[5];
        rowGaps(qf, node.featureLo, node.featureHi, rows);
        if (bound.rowsExceed(rows)) {
            continue;
        }
        if (node.left == 0) {
            for (std::uint32_t k = node.begin; k < node.end; ++k) {
                if (ids_[k] > after && distanceL1(q, planes_[k]) <= farthest) {
                    visit(ids_[k], records_[k]);
                }
            }
            continue;
        }
        // The left child follows its parent in memory; fetch the right one
        // while the left subtree is walked.
        __builtin_prefetch(&nodes_[node.right]);
        stack[top++] = node.right;
        stack[top++] = node.left;
    }
}

} // namespace Pruning
