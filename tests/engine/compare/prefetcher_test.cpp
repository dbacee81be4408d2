// SPDX-License-Identifier: GPL-3.0-or-later
// The comparison engine run as the driver runs it, on the main thread with
// run(), talking to a recording receiver.
#include "signatures.h"

#include "Threads/Abort.h"
#include "Threads/Exceptions.h"
#include "messages/MessageChannel.h"
#include "messages/RecordingReceiver.h"
#include "search/CompCube.h"
#include "model/Results.h"

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>

#include <atomic>
#include <cmath>
#include <deque>
#include <functional>
#include <future>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

namespace {

using compare_test::finishedList;
using compare_test::Item;
using compare_test::uniform;

// Answers groups from a script (then 1) and lets a test act while a group or
// a question is shown, on the main thread as the compare window would.
class ScriptedReceiver : public RecordingReceiver {
public:
    // Replies handed out one per shown group, front first. Once the queue is empty, every group
    // gets 1.
    std::deque<std::int32_t> answers;
    std::function<void(const TPerformInfo&)> onGroup;
    std::function<void()> onQuestion;

    // The group hook runs before the reply is set, so a test can change the list while the group
    // is still showing. The reply is set before RecordingReceiver::showGroup records the group,
    // and that call's result is returned.
    std::int32_t showGroup(std::shared_ptr<TPerformInfo> group) override {
        if (onGroup) {
            onGroup(*group);
        }
        const std::int32_t answer = answers.empty() ? 1 : answers.front();
        if (!answers.empty()) {
            answers.pop_front();
        }
        setGroupReply(answer);
        return RecordingReceiver::showGroup(std::move(group));
    }
    // The hook runs before the base class records the question and gives its preset reply.
    bool question(const QString& caption, const QString& text) override {
        if (onQuestion) {
            onQuestion();
        }
        return RecordingReceiver::question(caption, text);
    }
};

// A plain copy of a shown group: the entry path, each match as (path, difference) in the order
// sent, and the backward flag. The defaulted == lets EXPECT_EQ compare whole lists of groups.
struct Shown {
    QString entry;
    std::vector<std::pair<QString, std::int32_t>> matches;
    std::int32_t backward = 0;
    bool operator==(const Shown&) const = default;
};

// gtest uses this overload to print a Shown when an expectation fails.
void PrintTo(const Shown& group, std::ostream* out) {
    *out << group.entry.toStdString() << (group.backward != 0 ? " (back):" : ":");
    for (const auto& [other, difference] : group.matches) {
        *out << ' ' << other.toStdString() << '=' << difference;
    }
}

// Groups in the order the receiver got them.
std::vector<Shown> shownGroups(const RecordingReceiver& receiver) {
    std::vector<Shown> shown;
    for (const auto& record : receiver.recordsOf(msgShowGroup)) {
        Shown s{record.group->entry->path(), {}, record.group->backward};
        for (const TMRes& match : record.group->matches) {
            s.matches.emplace_back(match.other->path(), match.difference);
        }
        shown.push_back(std::move(s));
    }
    return shown;
}

// Unordered pairs "a|b" (a < b) of everything shown.
std::set<QString> shownPairs(const RecordingReceiver& receiver) {
    // The smaller path always comes first and the set drops duplicates, so a pair shown from both
    // sides counts once.
    std::set<QString> pairs;
    for (const Shown& group : shownGroups(receiver)) {
        for (const auto& [other, difference] : group.matches) {
            pairs.insert(std::min(group.entry, other) + u'|' + std::max(group.entry, other));
        }
    }
    return pairs;
}

QStringList logLines(const RecordingReceiver& receiver) {
    QStringList lines;
    for (const auto& record : receiver.recordsOf(msgLogLine)) {
        // Drops everything up to the first ']' and the character after it. For example "[stamp]
        // Found" becomes "Found".
        lines.append(record.text.mid(record.text.indexOf(u']') + 2)); // after the stamp
    }
    return lines;
}

// Defaults are threshold 35, no date limit and two workers. configure can adjust the prefetcher
// before it runs.
struct EngineRun {
    int searchType = 0;
    std::uint32_t threshold = 35;
    std::int64_t newOnlyDate = 0;
    std::int32_t threads = 2;
    std::function<void(TThreadPrefetcher&)> configure;
};

EngineRun settings(int searchType, std::uint32_t threshold, std::int64_t newOnlyDate = 0,
                   std::int32_t threads = 2,
                   std::function<void(TThreadPrefetcher&)> configure = nullptr) {
    return {searchType, threshold, newOnlyDate, threads, std::move(configure)};
}

std::int32_t runEngine(MatrixList& list, RecordingReceiver& receiver, const EngineRun& run) {
    // The receiver is installed only while this object lives, which covers run() and nothing after
    // it.
    MessageChannel::Installation installed(receiver);
    TThreadPrefetcher prefetcher(list, run.searchType, run.threshold, run.newOnlyDate, run.threads);
    if (run.configure) {
        run.configure(prefetcher);
    }
    return prefetcher.run();
}

// Far apart signatures: any two differ by far more than any threshold.
MatrixData distinct(int k) {
    // For k from 0 to 6, plane0 runs 0..240 and plane2 runs 250..10, which stays inside uint8 and
    // gives every k its own signature.
    return uniform(static_cast<std::uint8_t>(40 * k), 128, static_cast<std::uint8_t>(250 - 40 * k));
}

// At threshold 0 with one signature, only the search type and the movie flag (the third Item
// field) decide pairing. Type 0 pairs all, 1 pairs only the same exact directory, 2 pairs only
// different ones, 3 pairs within one input folder, and 4 pairs across folders. The two .avi files
// never pair with a still.
TEST(Prefetcher, SearchTypesPairWithinOrAcrossKeysAndNeverAcrossMovieFlags) {
    const MatrixData same = uniform(10, 20, 30);
    const std::vector<Item> items = {
        {"/a/1.jpg", same}, {"/a/2.jpg", same},    {"/a/sub/3.jpg", same},
        {"/b/4.jpg", same}, {"/a/v.avi", same, 1}, {"/b/w.avi", same, 1},
    };
    const QString a1 = "/a/1.jpg", a2 = "/a/2.jpg", s3 = "/a/sub/3.jpg", b4 = "/b/4.jpg";
    const QString v = "/a/v.avi", w = "/b/w.avi";
    auto pair = [](const QString& x, const QString& y) {
        return std::min(x, y) + u'|' + std::max(x, y);
    };
    const std::set<QString> stills = {pair(a1, a2), pair(a1, s3), pair(a1, b4),
                                      pair(a2, s3), pair(a2, b4), pair(s3, b4)};
    struct Case {
        int type;
        std::set<QString> pairs;
    };
    const Case cases[] = {
        {0,
         [&] {
             auto all = stills;
             all.insert(pair(v, w));
             return all;
         }()},
        {1, {pair(a1, a2)}},
        {2, {pair(a1, s3), pair(a1, b4), pair(a2, s3), pair(a2, b4), pair(s3, b4), pair(v, w)}},
        // Input folders /a and /b: /a/sub belongs to /a.
        {3, {pair(a1, a2), pair(a1, s3), pair(a2, s3)}},
        {4, {pair(a1, b4), pair(a2, b4), pair(s3, b4), pair(v, w)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Normal for type 0, InEx for types 1 and 2, and a folder List for types 3 and 4.
        std::unique_ptr<DirComparator::Base> comparator;
        if (c.type == 0) {
            comparator = std::make_unique<DirComparator::Normal>();
        } else if (c.type <= 2) {
            comparator = std::make_unique<DirComparator::InEx>();
        } else {
            auto folders = std::make_unique<DirComparator::List>();
            folders->addFolder(QStringLiteral("/a"));
            folders->addFolder(QStringLiteral("/b"));
            comparator = std::move(folders);
        }
        auto list = finishedList(*comparator, items);
        RecordingReceiver receiver;
        EXPECT_EQ(runEngine(*list, receiver, settings(c.type, 0)), 1);
        EXPECT_EQ(shownPairs(receiver), c.pairs);
    }
}

// nearA is 0 away from a at threshold 1 but is not kept at threshold 0. There only the exact copy
// remains. Each entry groups the later entries that match it, so 2b's group holds 3copy and 4near.
TEST(Prefetcher, ThresholdIsInclusiveAndZeroKeepsOnlyIdenticalPairs) {
    // 20 more in every cell of one plane gives 21; aspects 1.5 against
    // 1.3333334 add 1: exactly 22.
    MatrixData a = uniform(100, 100, 100, 1.5f);
    MatrixData b = uniform(120, 100, 100, 1.3333334f);
    ASSERT_EQ(coreMatrixCompare(&a, &b, 22), 22);
    ASSERT_GT(coreMatrixCompare(&a, &b, 21), 21);
    MatrixData nearA = a;
    nearA.plane1[7] += 1; // a difference of 0 for thresholds from 1, not at 0
    ASSERT_EQ(coreMatrixCompare(&a, &nearA, 1), 0);
    const std::vector<Item> items = {
        {"/d/1a.jpg", a}, {"/d/2b.jpg", b}, {"/d/3copy.jpg", a}, {"/d/4near.jpg", nearA}};
    struct Case {
        std::uint32_t threshold;
        std::vector<Shown> groups;
    };
    const Case cases[] = {
        {22,
         {{"/d/1a.jpg", {{"/d/2b.jpg", 22}, {"/d/3copy.jpg", 0}, {"/d/4near.jpg", 0}}},
          {"/d/3copy.jpg", {{"/d/4near.jpg", 0}}},
          {"/d/2b.jpg", {{"/d/3copy.jpg", 22}, {"/d/4near.jpg", 22}}}}},
        {21,
         {{"/d/1a.jpg", {{"/d/3copy.jpg", 0}, {"/d/4near.jpg", 0}}},
          {"/d/3copy.jpg", {{"/d/4near.jpg", 0}}}}},
        {0, {{"/d/1a.jpg", {{"/d/3copy.jpg", 0}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.threshold);
        DirComparator::Normal normal;
        auto list = finishedList(normal, items);
        RecordingReceiver receiver;
        runEngine(*list, receiver, settings(0, c.threshold));
        // Matches come in list order (the window sorts them); groups by their
        // best match.
        EXPECT_EQ(shownGroups(receiver), c.groups);
    }
}

// With the limit at 150, 2old (dated 100) cannot start a pair, so 2old|3new is missing. It still
// appears as the second file of 1new's pair, and a limit of 0 keeps all three pairs.
TEST(Prefetcher, NewOnlyDateLimitsOnlyTheFirstEntryOfAPair) {
    const MatrixData same = uniform(50, 60, 70);
    const std::vector<Item> items = {{"/d/1new.jpg", same, 0, 200},
                                     {"/d/2old.jpg", same, 0, 100},
                                     {"/d/3new.jpg", same, 0, 150}};
    DirComparator::Normal normal;
    auto list = finishedList(normal, items);
    RecordingReceiver receiver;
    runEngine(*list, receiver, settings(0, 10, 150));
    EXPECT_EQ(shownPairs(receiver),
              (std::set<QString>{"/d/1new.jpg|/d/2old.jpg", "/d/1new.jpg|/d/3new.jpg"}));

    RecordingReceiver all;
    runEngine(*list, all, settings(0, 10, 0));
    EXPECT_EQ(shownPairs(all).size(), 3u);
}

// The entries a1, a2 and a3 sort the other way from the result, so groups tied at 0 are ordered by
// their matched files here: Zed, then img9, then img10.
TEST(Prefetcher, GroupsComeByBestDifferenceThenNaturalCaseSensitiveName) {
    const MatrixData s = distinct(0);
    MatrixData s21 = s;
    for (auto& cell : s21.plane1) {
        cell += 20;
    }
    const std::vector<Item> items = {
        {"/d/a0.jpg", s},           {"/d/b0.jpg", s21},
        {"/d/a1.jpg", distinct(1)}, {"/d/img10.jpg", distinct(1)},
        {"/d/a2.jpg", distinct(2)}, {"/d/img9.jpg", distinct(2)},
        {"/d/a3.jpg", distinct(3)}, {"/d/Zed.jpg", distinct(3)},
    };
    DirComparator::Normal normal;
    auto list = finishedList(normal, items);
    RecordingReceiver receiver;
    runEngine(*list, receiver, settings(0, 35));
    QStringList order;
    for (const Shown& group : shownGroups(receiver)) {
        order.append(group.entry);
    }
    // 'Z' before 'i' (case counts), img9 before img10 (digits by value), and
    // the difference of 21 last.
    EXPECT_EQ(order, (QStringList{"/d/a3.jpg", "/d/a2.jpg", "/d/a1.jpg", "/d/a0.jpg"}));
}

TEST(Prefetcher, PreviousStepsBackToTheNearestGroupThatStillShows) {
    const std::vector<Item> items = {
        {"/d/1.jpg", distinct(0)}, {"/d/2.jpg", distinct(0)}, {"/d/3.jpg", distinct(1)},
        {"/d/4.jpg", distinct(1)}, {"/d/5.jpg", distinct(2)}, {"/d/6.jpg", distinct(2)},
    };
    // Three groups, all with difference 0, by name: 1, 3, 5.
    struct Case {
        const char* name;
        std::deque<std::int32_t> answers;
        // The hook clears valid on entry 2, which is /d/3.jpg in the list's order.
        bool dropSecond; // the second group's first file goes while the third shows
        std::vector<std::pair<QString, std::int32_t>> shown; // entry, backward
        std::vector<std::int64_t> positions;                 // progress positions set
    };
    // In the second case, 2 on group 5 skips the dropped group 3 and goes to group 1. The default
    // reply then resumes at 5. The third case goes back twice, to 3 and then 1, and then forward
    // again to 3 and 5.
    const Case cases[] = {
        {"Previous on the first group shows it again",
         {2},
         false,
         {{"/d/1.jpg", 0}, {"/d/1.jpg", 0}, {"/d/3.jpg", 0}, {"/d/5.jpg", 0}},
         {}},
        {"Previous skips a group that can no longer show",
         {1, 1, 2},
         true,
         {{"/d/1.jpg", 0}, {"/d/3.jpg", 0}, {"/d/5.jpg", 0}, {"/d/1.jpg", 1}, {"/d/5.jpg", 0}},
         {1, 0}},
        {"Previous walks on back while the answer is not 1",
         {1, 1, 2, 2},
         false,
         {{"/d/1.jpg", 0},
          {"/d/3.jpg", 0},
          {"/d/5.jpg", 0},
          {"/d/3.jpg", 1},
          {"/d/1.jpg", 1},
          {"/d/3.jpg", 0},
          {"/d/5.jpg", 0}},
         {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DirComparator::Normal normal;
        auto list = finishedList(normal, items);
        ScriptedReceiver receiver;
        receiver.answers = c.answers;
        if (c.dropSecond) {
            receiver.onGroup = [&](const TPerformInfo& group) {
                if (group.entry->path() == QStringLiteral("/d/5.jpg")) {
                    list->entry(2).valid = 0; // "/d/3.jpg"
                }
            };
        }
        runEngine(*list, receiver, settings(0, 0));
        std::vector<std::pair<QString, std::int32_t>> shown;
        for (const Shown& group : shownGroups(receiver)) {
            shown.emplace_back(group.entry, group.backward);
        }
        EXPECT_EQ(shown, c.shown);
        std::vector<std::int64_t> positions;
        for (const auto& step : receiver.recordsOf(msgProgressStep)) {
            // Steps without the flag set a position, while flagged ones add to it. Only position
            // sets are collected.
            if (!step.flag) {
                positions.push_back(step.number);
            }
        }
        EXPECT_EQ(positions, c.positions);
    }
}

// Each of the 7 signatures has 100 copies. Every copy except the last has a later twin, so 7 × 99
// = 693 results and 693 shown groups.
TEST(Prefetcher, ReportsProgressTextsAndResultCount) {
    // 700 entries: three chunks, so workers come back for work.
    std::vector<Item> items;
    for (int k = 0; k < 700; ++k) {
        items.push_back({QStringLiteral("/d/%1.jpg").arg(k), distinct(k % 7)});
    }
    DirComparator::Normal normal;
    auto list = finishedList(normal, items);
    RecordingReceiver receiver;
    runEngine(*list, receiver, settings(0, 0, 0, 3));

    const std::size_t n = items.size();
    const auto resets = receiver.recordsOf(msgProgressReset);
    ASSERT_EQ(resets.size(), 2u);
    EXPECT_EQ(resets[0].number,
              static_cast<std::int64_t>(std::ceil((n - 1) * 499.99997625127547L)));
    // Every entry but the last 7 of each signature has a later twin.
    EXPECT_EQ(resets[1].number, 693);
    EXPECT_EQ(logLines(receiver).back(),
              QStringLiteral("Prefetching complete... Found 693 results..."));

    // The steps of the comparison phase add up to at most the per-entry
    // amounts: a reset drops the steps still queued, so on a busy machine the
    // last batches may never arrive, but no step is counted twice or made up.
    std::int64_t expected = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Entry i contributes (n−1−i)/(0.001·n), rounded, with a minimum of 1. For n = 700, i = 0
        // gives 699/0.7 ≈ 998.6 → 999, and i = 699 gives 0, which counts as 1.
        const long long amount = std::llround((double(n) - 1 - double(i)) / (double(n) * 0.001));
        expected += amount == 0 ? 1 : amount;
    }
    std::int64_t stepped = 0;
    for (const auto& record : receiver.records()) {
        // Only comparison-phase steps are summed, and they stop at the display reset.
        if (record.message == msgProgressReset && record.number == 693) {
            break;
        }
        if (record.message == msgProgressStep) {
            stepped += record.number;
        }
    }
    EXPECT_GT(stepped, 0);
    EXPECT_LE(stepped, expected);

    QStringList busy;
    for (const auto& record : receiver.recordsOf(msgStatusText)) {
        busy.append(record.text);
    }
    EXPECT_EQ(busy, (QStringList{"Searching with prefetching - Searching",
                                 "Searching with prefetching - Displaying"}));
    EXPECT_EQ(receiver.recordsOf(msgShowGroup).size(), 693u);
}

TEST(Prefetcher, SingleEntryAndAbortBeforeHandOutFindNothing) {
    DirComparator::Normal normal;
    auto one = finishedList(normal, {{"/d/1.jpg", distinct(0)}});
    RecordingReceiver single;
    EXPECT_EQ(runEngine(*one, single, settings(0, 35, 0, 4)), 1);
    EXPECT_EQ(logLines(single), QStringList{"Prefetching complete... Found 0 results..."});
    EXPECT_TRUE(single.recordsOf(msgShowGroup).empty());

    auto two = finishedList(normal, {{"/d/1.jpg", distinct(0)}, {"/d/2.jpg", distinct(0)}});
    RecordingReceiver aborted;
    std::atomic<int> compared{0};
    // The flag is global, so it is raised only around this run and cleared right after. The entry
    // hook proves that no entry was compared.
    abortRequested = true;
    runEngine(*two, aborted, settings(0, 35, 0, 2, [&](TThreadPrefetcher& engine) {
        engine.setEntryHook([&](std::size_t) { ++compared; });
    }));
    abortRequested = false;
    EXPECT_EQ(compared.load(), 0);
    EXPECT_EQ(logLines(aborted), QStringList{"Prefetching complete... Found 0 results..."});
    EXPECT_TRUE(aborted.recordsOf(msgShowGroup).empty());
}

// The watch period is cut to 20 ms, and the only worker blocks in entry 0 until the question is
// asked. The engine therefore sees no progress and asks. Yes lets the worker finish and the pair
// show. No makes run() throw, and no group is shown.
TEST(Prefetcher, AsksWhenWorkersStopCirclingAndEndsOnNo) {
    for (const bool goOn : {true, false}) {
        SCOPED_TRACE(goOn);
        DirComparator::Normal normal;
        auto list = finishedList(normal, {{"/d/1.jpg", distinct(0)}, {"/d/2.jpg", distinct(0)}});
        ScriptedReceiver receiver;
        receiver.setQuestionReply(goOn);
        // The worker waits in its first entry until the question was asked.
        std::promise<void> asked;
        // The hook waits on a shared_future, while the promise is kept for the question hook to
        // fulfil.
        std::shared_future<void> released = asked.get_future().share();
        std::atomic<bool> once{false};
        receiver.onQuestion = [&] {
            // exchange lets only the first question set the promise, since setting it again would
            // throw.
            if (!once.exchange(true)) {
                asked.set_value();
            }
        };
        const EngineRun run = settings(0, 0, 0, 1, [&](TThreadPrefetcher& engine) {
            engine.setWatchPeriod(std::chrono::milliseconds(20));
            engine.setEntryHook([&](std::size_t index) {
                if (index == 0) {
                    released.wait();
                }
            });
        });
        if (goOn) {
            EXPECT_EQ(runEngine(*list, receiver, run), 1);
            EXPECT_EQ(shownPairs(receiver), std::set<QString>{"/d/1.jpg|/d/2.jpg"});
        } else {
            try {
                runEngine(*list, receiver, run);
                ADD_FAILURE() << "no failure";
            } catch (const EKnownThreadingException& failure) {
                EXPECT_EQ(failure.innerMessage(),
                          QStringLiteral("Threads did not circle for 2 minutes!"));
            }
            EXPECT_TRUE(receiver.recordsOf(msgShowGroup).empty());
        }
        // The question's text names two minutes whatever watch period is set.
        const auto questions = receiver.recordsOf(msgQuestion);
        ASSERT_FALSE(questions.empty());
        EXPECT_EQ(questions[0].text,
                  QStringLiteral("Warning...\nThreads (sub-programs) didn't circle for 2 minutes!\n"
                                 "This might indiciate that the program partly crashed.\n\n"
                                 "Continue processing anyway?"));
    }
}

} // namespace
