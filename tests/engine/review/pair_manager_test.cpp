// SPDX-License-Identifier: GPL-3.0-or-later
#include "review/AutoDeletePass.h"
#include "review/DeletionRules.h"
#include "review/PairManager.h"

#include <QCoreApplication>
#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

using namespace Reviewing;

namespace {

// A manager over matches with the given differences, recording its events.
// Previews are plain objects owned by a parent, as widgets are by the strip.
struct Fixture {
    // Builds a manager over items with the given differences and null files. single is passed to
    // the manager, and every callback appends what it reports for the tests to check.
    explicit Fixture(const std::vector<std::int32_t>& differences, bool single = false)
        : manager(single) {
        // Each preview is a child of strip, so any preview the manager does not release is deleted
        // with the fixture.
        manager.createPreview = [this](TPairItem&) {
            auto* preview = new QObject(&strip); // owned by its parent, like a widget
            return preview;
        };
        manager.OnMark = [this](TPairItem& item, bool selected) {
            marks.push_back({item.difference, selected});
        };
        manager.OnSelect = [this] { selected.push_back(manager.current()->difference); };
        manager.OnEmpty = [this](std::int32_t count) { empties.push_back(count); };
        manager.OnLayout = [this](const StripLayout& layout) { layouts.push_back(layout); };
        // The layout tests depend on these metrics: with them the previews sit at left 4 and tops
        // 4, 78 and 152.
        manager.setMetrics({100, 70, 930, 2});
        for (std::int32_t d : differences) {
            manager.add(TMRes{nullptr, d});
        }
    }

    // Reads the differences back in the manager's order, to see which items remain.
    std::vector<std::int32_t> differences() const {
        std::vector<std::int32_t> result;
        for (std::size_t i = 0; i < manager.count(); ++i) {
            result.push_back(manager.item(i).difference);
        }
        return result;
    }

    // strip is declared before manager, so it is destroyed after the manager and the previews it
    // owns outlive it.
    QObject strip;
    TPairManager manager;
    std::vector<std::pair<std::int32_t, bool>> marks;
    std::vector<std::int32_t> selected;
    std::vector<std::int32_t> empties;
    std::vector<StripLayout> layouts;
};

// Collects the tops of a layout's places and checks that every place sits at left 4.
std::vector<std::int32_t> tops(const StripLayout& layout) {
    std::vector<std::int32_t> result;
    for (const PreviewPlace& place : layout.places) {
        EXPECT_EQ(place.left, 4);
        result.push_back(place.top);
    }
    return result;
}

} // namespace

// Selecting reports the new current item once and marks it, after unmarking the old one; selecting
// the current item again does nothing.
TEST(PairManager, SelectMarksAndReportsOnce) {
    Fixture f({1, 2, 3});
    f.manager.setEnabled(true);
    f.manager.selectFirst();
    f.manager.select(&f.manager.item(2));
    f.manager.select(&f.manager.item(2)); // already current: nothing
    EXPECT_EQ(f.selected, (std::vector<std::int32_t>{1, 3}));
    EXPECT_EQ(f.marks,
              (std::vector<std::pair<std::int32_t, bool>>{{1, true}, {1, false}, {3, true}}));

    // An item the manager does not hold leaves no item current and reports no selection.
    TPairItem stranger;
    f.manager.select(&stranger);
    EXPECT_EQ(f.manager.current(), nullptr);
    EXPECT_EQ(f.selected.size(), 2u);
}

// After the current item is removed the next one is selected, wrapping to the first when the last
// was removed. Removing the only item reports empty with count 0.
TEST(PairManager, RemoveCurrentMovesOnOrReportsEmpty) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> differences;
        std::size_t removeAt;
        std::vector<std::int32_t> left;
        std::vector<std::int32_t> selectedAfter; // empty: OnEmpty
        std::vector<std::int32_t> empties;
    };
    const std::vector<Case> cases = {
        {"middle of three selects the next", {1, 2, 3}, 1, {1, 3}, {3}, {}},
        {"last of three selects the first", {1, 2, 3}, 2, {1, 2}, {1}, {}},
        {"first of three selects the second", {1, 2, 3}, 0, {2, 3}, {2}, {}},
        {"the only one reports empty", {5}, 0, {}, {}, {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.differences);
        f.manager.select(&f.manager.item(c.removeAt));
        // Cleared so that only the selection made by removeCurrent is checked.
        f.selected.clear();
        f.manager.removeCurrent();
        EXPECT_EQ(f.differences(), c.left);
        EXPECT_EQ(f.selected, c.selectedAfter);
        EXPECT_EQ(f.empties, c.empties);
    }
}

// An empty manager reports empty at once; with items but none current, nothing is removed or
// reported.
TEST(PairManager, RemoveWithoutCurrentOrItems) {
    Fixture empty({});
    empty.manager.removeCurrent();
    EXPECT_EQ(empty.empties, (std::vector<std::int32_t>{0}));

    Fixture none({1, 2});
    none.manager.removeCurrent(); // nothing current: nothing to remove
    EXPECT_EQ(none.differences(), (std::vector<std::int32_t>{1, 2}));
    EXPECT_TRUE(none.empties.empty());
}

// The removed item's preview is gone only after the deferred-delete events are sent. The item that
// moves up keeps its own preview.
TEST(PairManager, RemovedItemReleasesItsPreview) {
    Fixture f({1, 2});
    QPointer<QObject> preview = f.manager.item(0).preview;
    ASSERT_TRUE(preview);
    f.manager.selectFirst();
    f.manager.removeCurrent();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(preview);
    EXPECT_TRUE(f.manager.item(0).preview);
}

// With single set no preview is made, layout reports no change and no layout is sent, and removing
// the match reports empty.
TEST(PairManager, SingleMatchHasNoPreviewAndNoStrip) {
    Fixture f({4}, true);
    f.manager.setEnabled(true);
    EXPECT_FALSE(f.manager.item(0).preview);
    f.manager.selectFirst();
    EXPECT_FALSE(f.manager.layout());
    EXPECT_TRUE(f.layouts.empty());
    f.manager.removeCurrent();
    EXPECT_EQ(f.empties, (std::vector<std::int32_t>{0}));
}

// layout returns false before the manager is enabled, and again when nothing has changed since the
// last layout it sent.
TEST(PairManager, StripClosesUpAfterRemovals) {
    Fixture f({1, 2, 3});
    EXPECT_FALSE(f.manager.layout()); // not enabled yet
    f.manager.setEnabled(true);
    f.manager.selectFirst();
    ASSERT_EQ(f.layouts.size(), 1u);
    // Tops step by 74 per preview. The strip's client width is 108 and the owner's is 930 + 108 +
    // 2 + 4 = 1044.
    EXPECT_EQ(tops(f.layouts.back()), (std::vector<std::int32_t>{4, 78, 152}));
    EXPECT_TRUE(f.layouts.back().stripVisible);
    EXPECT_EQ(f.layouts.back().stripClientWidth, 108);
    EXPECT_EQ(f.layouts.back().ownerClientWidth, 930 + 108 + 2 + 4);
    EXPECT_FALSE(f.manager.layout()); // nothing changed

    f.manager.removeCurrent();
    EXPECT_EQ(tops(f.layouts.back()), (std::vector<std::int32_t>{4, 78}));
    f.manager.removeCurrent();
    // One candidate left: the strip goes and the window narrows.
    EXPECT_EQ(tops(f.layouts.back()), (std::vector<std::int32_t>{4}));
    EXPECT_FALSE(f.layouts.back().stripVisible);
    // Without the strip the owner narrows from 1044 to 928.
    EXPECT_EQ(f.layouts.back().ownerClientWidth, 928);
}

// autoDelete walks from the last item to the first and hands each item under level 6 to the
// handler as the current item. Here that is 3, then 0, while 7 is kept.
TEST(PairManager, AutoDeleteWalksFromLastBelowLevel) {
    Fixture f({0, 7, 3});
    std::vector<std::int32_t> handled;
    f.manager.autoDelete(6, [&](TPairItem& item) {
        handled.push_back(item.difference);
        EXPECT_EQ(f.manager.current(), &item);
        f.manager.removeCurrent();
    });
    EXPECT_EQ(handled, (std::vector<std::int32_t>{3, 0}));
    EXPECT_EQ(f.differences(), (std::vector<std::int32_t>{7}));
}

// runAutoDeletePass keeps the manager disabled while the action runs and enables it again after.
// The deletes the action counts end up in autoDeletedCount with deletedCount back at 0, and the
// result says whether the group is still to be shown.
TEST(AutoDeletePass, LevelBoundaryCountersAndResult) {
    struct Case {
        const char* name;
        std::vector<std::int32_t> differences;
        bool deleteFirstFile; // the rules pick the first file
        std::vector<std::int32_t> left;
        std::int32_t autoDeleted;
        bool show;
    };
    // 5 is under DefaultAutoDeleteLimit and 6 is not, and deleting every candidate leaves nothing
    // to show. Once the first file is deleted, saoAction gives Nothing for the remaining item, so
    // one delete is counted and nothing is shown.
    const std::vector<Case> cases = {
        {"5 is handled, 6 is not", {5, 6}, false, {6}, 1, true},
        {"every candidate deleted", {0, 2, 5}, false, {}, 3, false},
        {"first file deleted: later steps delete nothing", {1, 2}, true, {1, 2}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.differences);
        bool firstValid = true;
        ReviewCounters counters;
        const auto action = [&](TPairItem&) {
            const SaoAction act =
                saoAction(c.deleteFirstFile ? SaoTarget::First : SaoTarget::Candidate, firstValid);
            if (act == SaoAction::DeleteFirst) {
                firstValid = false;
                ++counters.deletedCount;
            } else if (act == SaoAction::DeleteCandidate) {
                EXPECT_FALSE(f.manager.enabled());
                ++counters.deletedCount;
                f.manager.removeCurrent();
            }
        };
        const bool show = runAutoDeletePass(f.manager, DefaultAutoDeleteLimit, action, counters,
                                            [&] { return firstValid; });
        EXPECT_EQ(show, c.show);
        EXPECT_EQ(f.differences(), c.left);
        EXPECT_EQ(counters.autoDeletedCount, c.autoDeleted);
        EXPECT_EQ(counters.deletedCount, 0);
        EXPECT_TRUE(f.manager.enabled());
    }
}

// A failed delete ends the pass, but the window stays usable and the counts
// of what was already deleted are not lost.
TEST(AutoDeletePass, FailedDeleteRestoresManager) {
    // The walk starts at the last item, so 2 is deleted and counted before item 1 throws. The
    // exception reaches the caller, the manager is enabled again and the one delete is kept in
    // autoDeletedCount.
    Fixture f({1, 2});
    ReviewCounters counters;
    const auto action = [&](TPairItem& item) {
        if (item.difference == 1) {
            throw std::runtime_error("Failed to operate");
        }
        ++counters.deletedCount;
        f.manager.removeCurrent();
    };
    EXPECT_THROW(runAutoDeletePass(f.manager, 6, action, counters, [] { return true; }),
                 std::runtime_error);
    EXPECT_TRUE(f.manager.enabled());
    EXPECT_EQ(counters.autoDeletedCount, 1);
    EXPECT_EQ(counters.deletedCount, 0);
    EXPECT_EQ(f.differences(), (std::vector<std::int32_t>{1}));
}
