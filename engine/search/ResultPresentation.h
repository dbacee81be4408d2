// SPDX-License-Identifier: GPL-3.0-or-later
// The result presentation: what the main window does with each result group
// the comparison engine sends (msgShowGroup). It checks the group against the
// disk, drops candidates declared not similar earlier and those of a series
// stepped over, has the rest reviewed, records the person's decision in the
// cache and tells the engine whether to go on or to step back.
//
// The review itself (the compare window, the command line's console, a test's
// script) sits behind the Review interface, so this logic needs no widgets.
//
// Threads: main thread only, while the engine's thread waits in its send.
// Entries' valid flags are written here; the engine only reads them.
#pragma once

#include "search/FastStep.h"
#include "model/Results.h"

#include <cstdint>
#include <memory>

namespace Datastore {
class Store;
}

// How a review of one group ended. The values are part of the contract.
enum class ReviewResult : std::int32_t {
    Closed = 1,   // finished: a file was deleted or overwritten, or no candidate left
    Next = 2,     // on to the next group
    Abort = 3,    // stop the search
    Previous = 4, // back to the previous group
    FastStep = 6, // step over the first file's series
};

// What a group's review did to files.
struct ReviewCounts {
    std::int32_t deleted = 0;
    std::int32_t autoDeleted = 0;
    std::int32_t swapped = 0;
};

// One review per group: autoDelete and/or show, then finish. entry and
// matches stay alive and unchanged by anyone else until finish. The compare
// window opens on the first call of a group and closes in finish; the
// window's taskbar states (paused while shown) are its own business.
class Review {
public:
    virtual ~Review() = default;
    // Runs the deletion rules without showing anything (only when stepping
    // forward and the auto-delete option is on). True when anything is left
    // to show.
    virtual bool autoDelete(TMatrix& entry, TMResList& matches) = 0;
    // The modal review; matches are in display order. backward: the group is
    // shown again after Previous.
    virtual ReviewResult show(TMatrix& entry, TMResList& matches, bool backward) = 0;
    // Ends the group's review (the window goes) and hands over what it did.
    // Called once per group that reached autoDelete or show, unless one of
    // them raised.
    virtual ReviewCounts finish() = 0;
};

// Counters of one search run, reported by the driver when it ends.
struct SearchCounters {
    std::int32_t pairsShown = 0;         // groups that reached the review
    std::int32_t skippedByNotAMatch = 0; // matches dropped as declared not similar
    std::int32_t filesDeleted = 0;
    std::int32_t filesAutoDeleted = 0;
    std::int32_t filesSwapped = 0;
};

// Answers to the engine for a group.
namespace ShowAnswer {
inline constexpr std::int32_t nothing = 0; // nothing shown
inline constexpr std::int32_t forward = 1; // go on
inline constexpr std::int32_t back = 2;    // go back to the previous group
} // namespace ShowAnswer

// The presentation's state for the searches of one main window. store and
// review (not owned) must outlive the session.
class ReviewSession {
public:
    ReviewSession(Datastore::Store& store, Review& review) : store_(store), review_(review) {}

    // Run the review's auto-delete before showing a group (forward only).
    void setAutoDelete(bool on) noexcept { autoDelete_ = on; }
    bool autoDelete() const noexcept { return autoDelete_; }

    // The series stepped over; the driver clears it when a search starts.
    TFastStepManager& fastStep() noexcept { return fastStep_; }
    const SearchCounters& counters() const noexcept { return counters_; }
    // Before the comparison stage of each search.
    void resetCounters() noexcept { counters_ = {}; }

    // Presents one group: ShowAnswer::nothing, forward or back. The group is
    // the session's for the call. Writes group->entry->valid from the disk;
    // an Abort from the review sets abortRequested. Store failures are
    // raised.
    std::int32_t showResultGroup(std::shared_ptr<TPerformInfo> group);

private:
    Datastore::Store& store_;
    Review& review_;
    TFastStepManager fastStep_;
    SearchCounters counters_;
    bool autoDelete_ = false;
};
