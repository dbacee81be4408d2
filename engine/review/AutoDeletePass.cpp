// SPDX-License-Identifier: GPL-3.0-or-later
#include "review/AutoDeletePass.h"

namespace Reviewing {

namespace {

// Puts the manager and the counters back in order however the pass ends.
class PassScope {
public:
    // Disabling here is paired with enabling in the destructor, so an exception raised out of
    // autoDelete does not leave the manager disabled.
    PassScope(TPairManager& candidates, ReviewCounters& counters)
        : candidates_(candidates), counters_(counters) {
        candidates_.setEnabled(false);
    }
    ~PassScope() {
        // Deletions counted during the pass become the automatic count, and deletedCount starts
        // again from zero, so later deletions are counted apart from them.
        counters_.autoDeletedCount = counters_.deletedCount;
        counters_.deletedCount = 0;
        candidates_.setEnabled(true);
    }
    PassScope(const PassScope&) = delete;
    PassScope& operator=(const PassScope&) = delete;

private:
    TPairManager& candidates_;
    ReviewCounters& counters_;
};

} // namespace

bool runAutoDeletePass(TPairManager& candidates, std::int32_t level,
                       const std::function<void(TPairItem& item)>& semiAutomatedDelete,
                       ReviewCounters& counters, const std::function<bool()>& firstValid) {
    {
        // The inner block ends this scope before count() and firstValid() run, so both see the
        // manager enabled again and the counters already moved.
        const PassScope scope(candidates, counters);
        candidates.autoDelete(level, semiAutomatedDelete);
    }
    return candidates.count() > 0 && firstValid();
}

} // namespace Reviewing
