// SPDX-License-Identifier: GPL-3.0-or-later
// The comparison routines of the search modes, in their plain form, and the
// orders in which matches and groups are shown. Pure functions over a
// finished MatrixList; they only read the entries. Any thread.
#pragma once

#include "model/Results.h"
#include "search/MatchOrder.h"
#include "search/MatrixList.h"

#include <cstddef>
#include <cstdint>

// The matches of entry `index` with later entries: empty when the entry is not
// valid or older than newOnlyDate (only the first entry of a pair is dated).
// Every visited candidate that is valid and has the same movie word is
// compared; it matches when coreMatrixCompare answers at most `threshold`.
// Matches come in visiting order.
using CompareRoutine = TMResList (*)(MatrixList& list, std::size_t index, std::uint32_t threshold,
                                     std::int64_t newOnlyDate);

// Every later entry, in ascending order.
TMResList compareNormal(MatrixList& list, std::size_t index, std::uint32_t threshold,
                        std::int64_t newOnlyDate);
// The following entries up to the first with another key, ascending.
TMResList compareSameKey(MatrixList& list, std::size_t index, std::uint32_t threshold,
                         std::int64_t newOnlyDate);
// From the last entry down to the first later one with the same key, not
// including it: descending. Entries of another movie word are passed over
// (they would never pair), so they do not end the walk.
TMResList compareOtherKey(MatrixList& list, std::size_t index, std::uint32_t threshold,
                          std::int64_t newOnlyDate);

// Search types 0..4: Normal, Inclusive, Exclusive, List Inclusive, List
// Exclusive. Raises Threads::Exception for any other number.
CompareRoutine routineFor(int searchType);

// True for the search types whose routine is compareSameKey / compareOtherKey.
bool pairsSameKey(int searchType);
bool pairsOtherKey(int searchType);

// Groups by their best match under matchLess (MatchOrder.h; the first of
// equal ones), compared the same way; where the best matches tie (the same
// file at the same difference) by pathOrder of the groups' first files.
// Groups without matches come last.
bool groupLess(const TResultGroup& g, const TResultGroup& h);
