// SPDX-License-Identifier: GPL-3.0-or-later
// Per-thread scratch block of the cell averaging: 15 accumulators, made on a
// thread's first use, freed when the thread ends or when the library stops.
#pragma once

#include <cstdint>

namespace dorvane::runtime {

constexpr int kScratchAccumulators = 15;

// Creates the thread slot; called by coreInit.
void scratchSlotCreate();
// Frees every block still held and releases the slot; called by coreUninit
// while no other thread uses the library.
void scratchSlotRelease();
// The calling thread's block, or null when the slot does not exist or the
// block cannot be allocated (the caller then uses a block of its own).
uint32_t* threadScratch();

} // namespace dorvane::runtime
