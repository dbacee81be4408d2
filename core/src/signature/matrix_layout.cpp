// SPDX-License-Identifier: GPL-3.0-or-later
// The signature is a wire and file format: its layout must never drift.
#include "dorvane/core.h"

#include <cstddef>
#include <type_traits>

static_assert(sizeof(float) == 4, "aspect is an IEEE-754 single");
static_assert(sizeof(MatrixData) == 84);
static_assert(std::is_standard_layout_v<MatrixData>);
// Together these let a record be copied byte for byte to and from its 84-byte form.
static_assert(std::is_trivially_copyable_v<MatrixData>);
static_assert(offsetof(MatrixData, aspect) == 0);
// The three planes of 25 cell averages each follow one another at offsets 4, 29 and 54 without
// gaps.
static_assert(offsetof(MatrixData, plane0) == 4);
static_assert(offsetof(MatrixData, plane1) == 29);
static_assert(offsetof(MatrixData, plane2) == 54);
// pad0 brings movie to the even offset 80.
static_assert(offsetof(MatrixData, pad0) == 79);
static_assert(offsetof(MatrixData, movie) == 80);
static_assert(offsetof(MatrixData, pad1) == 82);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "MatrixData is stored little-endian; a big-endian build needs byte swapping"
#endif
