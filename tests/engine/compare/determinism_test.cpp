// SPDX-License-Identifier: GPL-3.0-or-later
// The same list gives the same groups in the same order, whatever the number
// of workers and whichever worker finishes first: groups whose best matches
// tie are ordered by their first files.
#include "signatures.h"

#include "messages/MessageChannel.h"
#include "messages/RecordingReceiver.h"
#include "search/CompCube.h"

#include <gtest/gtest.h>

#include <QString>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using compare_test::finishedList;
using compare_test::Item;
using compare_test::uniform;

// Every group as shown, matches included, in one text.
QString shownText(const RecordingReceiver& receiver) {
    QString text;
    for (const auto& record : receiver.recordsOf(msgShowGroup)) {
        text += record.group->entry->path() + u':';
        for (const TMRes& match : record.group->matches) {
            text += u' ' + match.other->path() + u'=' + QString::number(match.difference);
        }
        text += u'\n';
    }
    return text;
}

MatrixData shifted(MatrixData data, int by) {
    for (auto& cell : data.plane1) {
        cell = static_cast<std::uint8_t>(cell + by);
    }
    return data;
}

TEST(Determinism, TiedGroupsComeInTheSameOrderForOneTwoAndFourWorkers) {
    constexpr std::size_t chunk = TThreadPrefetcher::chunkSize;
    // Two families, each a centre and one picture on either side of it at
    // the same difference; the sides are too far apart to pair. So each
    // family gives two groups whose best match is the same file at the same
    // difference. The second family's centre has a twin whose name the
    // natural order cannot tell from it ("e0960 .jpg" and "e0960.jpg").
    const MatrixData x = uniform(100, 100, 100);
    const MatrixData y = uniform(180, 60, 200);
    const MatrixData xUp = shifted(x, 20), xDown = shifted(x, -20);
    const MatrixData yUp = shifted(y, 20), yDown = shifted(y, -20);
    const std::int32_t side = coreMatrixCompare(&xUp, &x, 101);
    ASSERT_LE(side, 35);
    ASSERT_EQ(coreMatrixCompare(&xDown, &x, 101), side);
    ASSERT_EQ(coreMatrixCompare(&yUp, &y, 101), side);
    ASSERT_EQ(coreMatrixCompare(&yDown, &y, 101), side);
    ASSERT_GT(coreMatrixCompare(&xUp, &xDown, 101), 35);
    ASSERT_GT(coreMatrixCompare(&yUp, &yDown, 101), 35);
    ASSERT_GT(coreMatrixCompare(&x, &y, 101), 35 + 2 * side);

    // Filler entries hold the places, take no part and keep the families in
    // different work chunks: the first sides in the second chunk, the others
    // in the third.
    const std::size_t count = 3 * chunk + 100;
    std::vector<Item> items;
    const auto name = [](std::size_t index, const char* tail = ".jpg") {
        return QStringLiteral("/d/e%1%2").arg(index, 4, 10, QLatin1Char('0')).arg(tail);
    };
    const std::size_t b = chunk + 50, d = chunk + 60, a = 2 * chunk + 50, c = 2 * chunk + 60;
    const std::size_t xAt = 3 * chunk + 50, yAt = 3 * chunk + 60;
    for (std::size_t i = 0; i < count; ++i) {
        items.push_back({name(i), uniform(0, 0, 0)});
    }
    items[a].matrix = xUp;
    items[b].matrix = xDown;
    items[xAt].matrix = x;
    items[c].matrix = yUp;
    items[d].matrix = yDown;
    items[yAt].matrix = y;
    items.push_back({name(yAt, " .jpg"), y});
    const QStringList families = {name(a), name(b),   name(xAt),         name(c),
                                  name(d), name(yAt), name(yAt, " .jpg")};

    QString first;
    for (const std::int32_t threads : {1, 2, 4, 2}) {
        SCOPED_TRACE(threads);
        DirComparator::Normal normal;
        auto list = finishedList(normal, items);
        for (std::size_t i = 0; i < list->count(); ++i) {
            list->entry(i).valid = families.contains(list->entry(i).path()) ? 1 : 0;
        }
        RecordingReceiver receiver;
        MessageChannel::Installation installed(receiver);
        TThreadPrefetcher prefetcher(*list, 0, 35, 0, threads);
        // With more than one worker, the first waits until the second chunk
        // has begun, and the worker of the second chunk until the third has
        // begun: so the first worker finds the third chunk's groups, and
        // the order the workers hand them in differs from the list's.
        std::atomic<bool> secondBegun{false}, thirdBegun{false};
        const auto waitFor = [](const std::atomic<bool>& flag) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!flag && std::chrono::steady_clock::now() < until) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        };
        prefetcher.setEntryHook([&](std::size_t index) {
            if (threads == 1) {
                return;
            }
            if (index == 0) {
                waitFor(secondBegun);
            } else if (index == chunk) {
                secondBegun = true;
                waitFor(thirdBegun);
            } else if (index == 2 * chunk) {
                thirdBegun = true;
            }
        });
        ASSERT_EQ(prefetcher.run(), 1);
        const QString shown = shownText(receiver);
        // Both sides of both families, and the centre with its twin.
        ASSERT_EQ(receiver.recordsOf(msgShowGroup).size(), 5u) << shown.toStdString();
        if (first.isEmpty()) {
            first = shown;
            // The tied groups by their first files; the twin before the
            // centre, its bytes deciding.
            EXPECT_LT(shown.indexOf(name(b) + u':'), shown.indexOf(name(a) + u':'));
            EXPECT_LT(shown.indexOf(name(d) + u':'), shown.indexOf(name(c) + u':'));
        }
        EXPECT_EQ(shown, first) << shown.toStdString() << "\nagainst\n" << first.toStdString();
    }
}

} // namespace
