// SPDX-License-Identifier: GPL-3.0-or-later
// Skipping hopeless pairs changes nothing: on real signatures, multiplied by
// random changes, the finder returns for every entry exactly what the plain
// routine returns (pairs, differences, order), in every mode and at several
// thresholds.
#include "signatures.h"

#include "messages/MessageChannel.h"
#include "messages/RecordingReceiver.h"
#include "search/CompCube.h"
#include "search/CompareRoutines.h"
#include "search/MatchFinder.h"
#include "search/SignatureTree.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

using compare_test::Item;

#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kEntries = 1200; // the sanitizers are slow
#else
constexpr std::size_t kEntries = 3000;
#endif
constexpr std::int64_t kNewOnlyDate = 200;

// The items are built once per suite and shared by every test. bases_ is also reused by the bound
// test, which derives its own pairs from it.
class Pruned : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A fixed seed makes the folders, times and derived signatures the same on every run, so
        // an entry index in a failure names the same entry each time.
        std::mt19937 random(20240611);
        bases_ = compare_test::photoSignatures();
        const auto derived = compare_test::derive(bases_, kEntries, random);
        // Large folders (trees per folder in the inclusive modes), nested and
        // look-alike names, and small folders scanned plainly.
        const char* folders[] = {"/p/a",   "/p/a/x", "/p/b",   "/p/b2",  "/p/c/y",
                                 "/p/c/z", "/p/d",   "/p/s/1", "/p/s/2", "/p/s/3"};
        // These weights are parallel to folders. The distribution picks index k with probability
        // weights[k] / 98, so "/p/a" gets about 31 % of the entries and each "/p/s/N" about 1 %.
        const int weights[] = {30, 10, 20, 10, 10, 5, 10, 1, 1, 1};
        std::discrete_distribution<int> folder(std::begin(weights), std::end(weights));
        std::uniform_int_distribution<int> time(0, 999);
        // The vector is allocated on the heap because the pointer is static. TearDownTestSuite
        // deletes it and sets the pointer back to null.
        items_ = new std::vector<Item>;
        for (std::size_t k = 0; k < derived.size(); ++k) {
            // The index k makes every path unique. For example, entry 7 drawn into "/p/b" becomes
            // "/p/b/img7.jpg".
            items_->push_back({QStringLiteral("%1/img%2.jpg")
                                   .arg(QString::fromUtf8(folders[folder(random)]))
                                   .arg(k),
                               derived[k].matrix, derived[k].movie, time(random)});
        }
    }
    static void TearDownTestSuite() {
        delete items_;
        items_ = nullptr;
    }

    // Type 0 gets Normal, types 1 and 2 get InEx, and types 3 and 4 get a List. The listed "/p/c"
    // and "/p/s" are parents of the item folders, and "/p/b2" is listed beside its look-alike
    // "/p/b".
    static std::unique_ptr<DirComparator::Base> comparatorFor(int searchType) {
        if (searchType == 0) {
            return std::make_unique<DirComparator::Normal>();
        }
        if (searchType <= 2) {
            return std::make_unique<DirComparator::InEx>();
        }
        auto list = std::make_unique<DirComparator::List>();
        for (const char* folder : {"/p/a", "/p/b", "/p/b2", "/p/c", "/p/d", "/p/s"}) {
            list->addFolder(QString::fromUtf8(folder));
        }
        return list;
    }

    // The finished list of the search type, with every 50th entry gone.
    static std::unique_ptr<MatrixList> listFor(DirComparator::Base& comparator) {
        auto list = compare_test::finishedList(comparator, *items_);
        // Indices 0, 50, 100 and so on are invalidated. With 3000 entries that makes 60 invalid
        // entries, so both routines must skip the same ones.
        for (std::size_t i = 0; i < list->count(); i += 50) {
            list->entry(i).valid = 0;
        }
        return list;
    }

    static inline std::vector<MatrixData> bases_;
    static inline std::vector<Item>* items_ = nullptr;
};

TEST_F(Pruned, FinderMatchesThePlainRoutineExactly) {
    // The same searchType chooses the comparator, the plain routine and the finder's mode, so both
    // sides sort and filter alike.
    for (int searchType = 0; searchType <= 4; ++searchType) {
        auto comparator = comparatorFor(searchType);
        auto list = listFor(*comparator);
        const CompareRoutine routine = routineFor(searchType);
        for (const std::uint32_t threshold : {0u, 10u, 35u, 60u, 100u}) {
            SCOPED_TRACE(::testing::Message()
                         << "type " << searchType << " threshold " << threshold);
            const MatchFinder finder(*list, searchType, threshold, kNewOnlyDate);
            // Every threshold here, 100 included, must leave pruning on. Only an extreme threshold
            // turns it off (see the end of the bound test).
            EXPECT_TRUE(finder.prunes());
            std::size_t matches = 0;
            for (std::size_t i = 0; i < list->count(); ++i) {
                const TMResList plain = routine(*list, i, threshold, kNewOnlyDate);
                const TMResList pruned = finder.matchesOf(i);
                // ASSERT stops at the first mismatch. SCOPED_TRACE adds the type and threshold,
                // and the stream adds the entry.
                ASSERT_EQ(pruned.size(), plain.size()) << "entry " << i;
                for (std::size_t k = 0; k < plain.size(); ++k) {
                    // The pairs are compared position by position, so a different order of matches
                    // fails just like a different set.
                    ASSERT_EQ(pruned[k].other, plain[k].other) << "entry " << i << " match " << k;
                    ASSERT_EQ(pruned[k].difference, plain[k].difference) << "entry " << i;
                }
                matches += plain.size();
            }
            // The data must hold matches for the comparison to mean anything.
            if (threshold >= 10) {
                // Threshold 0 is left out of this floor, since only near-exact copies can match
                // there.
                EXPECT_GT(matches, list->count() / 4);
            }
        }
    }
}

TEST_F(Pruned, BoundsNeverRuleOutAPairThatMatches) {
    // Each bound may rule a pair out only when the comparison answers above
    // the threshold: the L1 limit, the row bound on exact row distances, and
    // the row bound on the rows' plane sums (a tree node holding one picture).
    std::mt19937 random(7);
    // This test uses its own seed and 400 signatures but the suite's bases_, which SetUpTestSuite
    // has already filled.
    const auto derived = compare_test::derive(bases_, 400, random);
    for (const std::uint32_t threshold : {0u, 1u, 10u, 22u, 35u, 60u, 100u}) {
        SCOPED_TRACE(threshold);
        const ::Pruning::CostBound bound(threshold);
        // The slots count the pairs each bound rules out: 0 for the L1 limit, 1 for the row
        // distances and 2 for the plane-sum gaps.
        std::size_t ruledOut[3] = {};
        for (std::size_t a = 0; a < derived.size(); ++a) {
            const ::Pruning::Planes pa = ::Pruning::planesOf(derived[a].matrix);
            const ::Pruning::Features fa = ::Pruning::featuresOf(pa);
            // b starts at a, so each unordered pair is checked once, and every signature is also
            // checked against itself.
            for (std::size_t b = a; b < derived.size(); ++b) {
                const ::Pruning::Planes pb = ::Pruning::planesOf(derived[b].matrix);
                const ::Pruning::Features fb = ::Pruning::featuresOf(pb);
                std::uint16_t rows[5];
                std::uint16_t sums[5];
                ::Pruning::rowDistances(pa, pb, rows);
                ::Pruning::rowGaps(fa, fb, fb, sums);
                const bool out[3] = {::Pruning::distanceL1(pa, pb) > bound.farthest(),
                                     bound.rowsExceed(rows), bound.rowsExceed(sums)};
                // The real comparison, given the same threshold, is the reference every bound must
                // agree with.
                const auto difference = static_cast<std::uint32_t>(
                    coreMatrixCompare(&derived[a].matrix, &derived[b].matrix, threshold));
                for (int k = 0; k < 3; ++k) {
                    if (out[k]) {
                        ++ruledOut[k];
                        // Soundness: a bound may exclude a pair only if the true difference
                        // exceeds the threshold. One pair ruled out wrongly fails at once.
                        ASSERT_GT(difference, threshold)
                            << "bound " << k << " pair " << a << ' ' << b;
                    }
                }
            }
        }
        // Each bound must rule out at least one pair at every threshold, or the soundness check
        // above would prove nothing.
        for (const std::size_t count : ruledOut) {
            EXPECT_GT(count, 0u);
        }
    }
    const ::Pruning::CostBound bound(35);
    for (int d = 1; d <= 765; ++d) {
        // cellCost must never decrease as d grows. A bound built from a cost that dips could
        // undercount and exclude a true match.
        ASSERT_LE(bound.cellCost(d - 1), bound.cellCost(d)) << d;
    }
    EXPECT_FALSE(::Pruning::CostBound(1000000).prunes());
}

TEST_F(Pruned, EngineShowsTheSameGroupsWithAndWithoutPruning) {
    DirComparator::Normal normal;
    auto list = listFor(normal);
    auto shown = [&](bool prune) {
        RecordingReceiver receiver;
        MessageChannel::Installation installed(receiver);
        TThreadPrefetcher engine(*list, 0, 35, kNewOnlyDate, 2);
        engine.setPruning(prune);
        engine.run();
        // Groups by first entry; the sequence of best differences.
        std::map<const TMatrix*, std::vector<std::pair<const TMatrix*, std::int32_t>>> groups;
        std::vector<std::int32_t> best;
        for (const auto& record : receiver.recordsOf(msgShowGroup)) {
            auto& matches = groups[record.group->entry];
            // A second group for the same first entry means the engine showed a group twice.
            EXPECT_TRUE(matches.empty()) << "group shown twice";
            // The minimum starts at 101, so any match lowers it. A group with no matches would
            // push 101.
            std::int32_t smallest = 101;
            for (const TMRes& match : record.group->matches) {
                matches.emplace_back(match.other, match.difference);
                smallest = std::min(smallest, match.difference);
            }
            // The map loses the order in which groups arrived, so best keeps that order and both
            // runs must present groups in the same sequence.
            best.push_back(smallest);
        }
        return std::make_pair(groups, best);
    };
    const auto pruned = shown(true);
    const auto plain = shown(false);
    EXPECT_FALSE(plain.first.empty());
    EXPECT_EQ(pruned.first, plain.first);
    EXPECT_EQ(pruned.second, plain.second);
}

} // namespace
