// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/SignatureTree.h"

#include <dorvane/cell_cost.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <numeric>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Pruning {

namespace {

using dorvane::signature::kMaxCellDistance;
using dorvane::signature::kScale;

// The tables of CostBound are sized for this largest cell distance.
static_assert(kMaxCellDistance == 765);

// Each table entry sits at least 1e-6 below the cost; the comparison's own
// rounding over 75 additions stays below 1e-8. The limit is raised by 0.01.
constexpr double kBelow = 1e-6;
constexpr double kLimitSlack = 0.01;
constexpr double kUnits = 256.0;

constexpr std::uint32_t kLeafSize = 64;

static_assert(offsetof(MatrixData, plane1) == offsetof(MatrixData, plane0) + 25);
static_assert(offsetof(MatrixData, plane2) == offsetof(MatrixData, plane0) + 50);

// The 75 plane bytes stand one after the other from plane0 on.
const std::uint8_t* planeBytes(const MatrixData& m) {
    return reinterpret_cast<const std::uint8_t*>(&m) + offsetof(MatrixData, plane0);
}

} // namespace

Planes planesOf(const MatrixData& m) noexcept {
    Planes p{};
    const std::uint8_t* bytes = planeBytes(m);
    for (int row = 0; row < 5; ++row) {
        for (int plane = 0; plane < 3; ++plane) {
            std::memcpy(p.v + 16 * row + 5 * plane, bytes + 25 * plane + 5 * row, 5);
        }
    }
    return p;
}

Features featuresOf(const Planes& p) noexcept {
    Features f{};
    for (int plane = 0; plane < 3; ++plane) {
        for (int row = 0; row < 5; ++row) {
            const std::uint8_t* cells = p.v + 16 * row + 5 * plane;
            f.v[plane * 5 + row] =
                static_cast<std::uint16_t>(cells[0] + cells[1] + cells[2] + cells[3] + cells[4]);
        }
    }
    return f;
}

CostBound::CostBound(std::uint32_t threshold) {
    for (int d = 0; d <= kMaxCellDistance; ++d) {
        // Qualified: CostBound has a cellCost of its own, the table.
        const double cost = std::max(0.0, dorvane::signature::cellCost(d) - kBelow);
        table_[d] = static_cast<std::uint32_t>(std::floor(cost * kUnits));
    }
    const double plainLimit = static_cast<double>(threshold) * kScale + kLimitSlack;
    const double limit = plainLimit * kUnits;
    prunes_ = limit < 25.0 * table_[kMaxCellDistance];
    limit_ = prunes_ ? static_cast<std::uint64_t>(std::floor(limit)) : 0;

    // The lower convex hull of the points (d, cost(d)), as table_ holds them.
    std::vector<int> hull;
    auto cost = [this](int d) { return table_[d] / kUnits; };
    for (int d = 0; d <= kMaxCellDistance; ++d) {
        while (hull.size() >= 2) {
            const int a = hull[hull.size() - 2];
            const int b = hull.back();
            // Drop b when it lies on or above the line from a to d.
            if ((cost(b) - cost(a)) * (d - a) >= (cost(d) - cost(a)) * (b - a)) {
                hull.pop_back();
            } else {
                break;
            }
        }
        hull.push_back(d);
    }
    auto hullCost = [&](double x) {
        std::size_t segment = 0;
        while (segment + 2 < hull.size() && x > hull[segment + 1]) {
            ++segment;
        }
        const int a = hull[segment];
        const int b = hull[segment + 1];
        return cost(a) + (cost(b) - cost(a)) * (x - a) / (b - a);
    };
    for (std::size_t gap = 0; gap < rowTable_.size(); ++gap) {
        // Rounded down, a little below the hull so that rounding in the
        // interpolation cannot lift it above the true value.
        const double rowCost = std::max(0.0, 5.0 * hullCost(gap / 5.0) - kBelow);
        rowTable_[gap] = static_cast<std::uint32_t>(std::floor(rowCost * kUnits));
    }
    // g grows, so the first sum beyond the limit ends the search.
    farthest_ = 75 * 255;
    for (std::uint32_t sum = 1; prunes_ && sum <= 75 * 255; ++sum) {
        if (25.0 * hullCost(sum / 25.0) > plainLimit + kBelow) {
            farthest_ = sum - 1;
            break;
        }
    }
}

SignatureTree::SignatureTree(const std::vector<Item>& items) {
    if (items.empty()) {
        return;
    }
    std::vector<Planes> planes;
    std::vector<Features> features;
    planes.reserve(items.size());
    features.reserve(items.size());
    for (const Item& item : items) {
        planes.push_back(planesOf(*item.matrix));
        features.push_back(featuresOf(planes.back()));
    }
    std::vector<std::uint32_t> order(items.size());
    std::iota(order.begin(), order.end(), 0u);
    nodes_.reserve(2 * items.size() / kLeafSize + 2);
    build(order, 0, static_cast<std::uint32_t>(items.size()), items, planes, features);
    records_.reserve(items.size());
    planes_.reserve(items.size());
    ids_.reserve(items.size());
    for (const std::uint32_t k : order) {
        records_.push_back(*items[k].matrix);
        planes_.push_back(planes[k]);
        ids_.push_back(items[k].id);
    }
}

// A k-d tree over the features: each node splits at the median of its widest
// feature.
std::uint32_t SignatureTree::build(std::vector<std::uint32_t>& order, std::uint32_t begin,
                                   std::uint32_t end, const std::vector<Item>& items,
                                   const std::vector<Planes>& planes,
                                   const std::vector<Features>& features) {
    const auto index = static_cast<std::uint32_t>(nodes_.size());
    nodes_.emplace_back();
    Node node;
    node.begin = begin;
    node.end = end;
    std::fill(std::begin(node.featureLo.v), std::end(node.featureLo.v), 0xFFFF);
    std::fill(std::begin(node.featureHi.v), std::end(node.featureHi.v), 0);
    for (std::uint32_t k = begin; k < end; ++k) {
        const Features& f = features[order[k]];
        for (int b = 0; b < 16; ++b) {
            node.featureLo.v[b] = std::min(node.featureLo.v[b], f.v[b]);
            node.featureHi.v[b] = std::max(node.featureHi.v[b], f.v[b]);
        }
        node.maxId = std::max(node.maxId, items[order[k]].id);
    }

    if (end - begin > kLeafSize) {
        int widest = 0;
        for (int b = 1; b < 15; ++b) {
            if (node.featureHi.v[b] - node.featureLo.v[b] >
                node.featureHi.v[widest] - node.featureLo.v[widest]) {
                widest = b;
            }
        }
        const std::uint32_t middle = begin + (end - begin) / 2;
        std::nth_element(order.begin() + begin, order.begin() + middle, order.begin() + end,
                         [&](std::uint32_t x, std::uint32_t y) {
                             return features[x].v[widest] < features[y].v[widest];
                         });
        node.left = build(order, begin, middle, items, planes, features);
        node.right = build(order, middle, end, items, planes, features);
    }
    nodes_[index] = node;
    return index;
}

} // namespace Pruning
