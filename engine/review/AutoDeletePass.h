// SPDX-License-Identifier: GPL-3.0-or-later
// The auto-delete pass of the compare window, before it is shown: every
// candidate below the level is made current (the window draws it and
// evaluates the rules in OnSelect) and the semi-automated delete runs on it.
#pragma once

#include "review/PairManager.h"

#include <cstdint>
#include <functional>

namespace Reviewing {

// The counters the result presentation reads after the window closed.
struct ReviewCounters {
    std::int32_t deletedCount = 0;
    std::int32_t autoDeletedCount = 0;
    std::int32_t swappedCount = 0;
};

// The setting "saolevel" when it is not set.
inline constexpr std::int32_t DefaultAutoDeleteLimit = 6;

// Runs the pass with the manager disabled (no information panel texts, no
// strip layout), then moves deletedCount to autoDeletedCount. The manager is
// enabled again and the counters moved even when the action raises (a failed
// delete), and the failure goes on to the caller. Returns whether the window
// is still to be shown: candidates remain and the first file is still valid.
bool runAutoDeletePass(TPairManager& candidates, std::int32_t level,
                       const std::function<void(TPairItem& item)>& semiAutomatedDelete,
                       ReviewCounters& counters, const std::function<bool()>& firstValid);

} // namespace Reviewing
