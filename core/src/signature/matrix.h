// SPDX-License-Identifier: GPL-3.0-or-later
// Cell averages and the comparison of two signatures.
#pragma once

#include "dorvane/core.h"

#include <cstddef>
#include <cstdint>

namespace dorvane::signature {

constexpr int kGrid = 5;
constexpr int kCells = kGrid * kGrid;
constexpr int kSide = 100;    // pixels per side of the averaged picture
constexpr int kCellSide = 20; // pixels per side of one cell

// Fills plane0..plane2 from a 100 x 100 picture of 3-byte pixels whose rows
// are `stride` bytes apart. Uses the thread's scratch block when there is one.
void makeCells(const uint8_t* pixels, size_t stride, MatrixData& out);

// The comparison, written as plainly as it is defined; the reference for the
// fast one and its fallback near decision boundaries.
int32_t compareLiteral(const MatrixData& a, const MatrixData& b, uint32_t threshold);

// Same results as compareLiteral on every input, computed with a fixed-point
// table and falling back to compareLiteral where rounding could matter.
int32_t compareFast(const MatrixData& a, const MatrixData& b, uint32_t threshold);

} // namespace dorvane::signature
