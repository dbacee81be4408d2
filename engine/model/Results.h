// SPDX-License-Identifier: GPL-3.0-or-later
// What the comparison engine finds: matches, groups of matches with their
// first entry, and a group as handed to the main window for review. Entries
// are referenced, not owned: they live in the search's MatrixList, which
// outlives every group.
#pragma once

#include "model/TMatrix.h"

#include <cstdint>
#include <vector>

// One match: the second file of a pair and how much the two differ.
struct TMRes {
    TMatrix* other = nullptr;
    std::int32_t difference = 0; // 0 ... threshold
};

// Every pair found is held until the search ends: this is its whole cost.
static_assert(sizeof(TMRes) <= 16, "a match is kept in at most 16 bytes");

using TMResList = std::vector<TMRes>;

// One first entry and its matches, in the order found.
struct TResultGroup {
    TMatrix* entry = nullptr;
    TMResList matches;
};

// A group sent to the main window (msgShowGroup). The receiver owns it.
struct TPerformInfo {
    TMatrix* entry = nullptr;
    TMResList matches;         // the receiver's own copy
    std::int32_t backward = 0; // 1 when shown again after Previous
};
