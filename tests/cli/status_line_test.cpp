// SPDX-License-Identifier: GPL-3.0-or-later
// The status line of a search on a terminal: a recorded search (busy texts
// with line breaks, escape sequences and names far too long, progress steps
// on a clock the test moves) drawn into fake terminals of 40 and 120
// columns; the speed over the last seconds; names cut to fit.
#include "ColumnText.h"
#include "ProgressRate.h"
#include "StatusLine.h"

#include "fake_terminal.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace std::chrono_literals;
using Cli::ProgressRate;
using Cli::StatusLine;

namespace {

struct TestClock {
    StatusLine::Clock::time_point now{std::chrono::hours(1000)};
    StatusLine::Now function() {
        return [this] { return now; };
    }
};

// Everything written to a FILE, kept apart from what was read already.
class Capture {
public:
    Capture() : file_(std::tmpfile()) {}
    ~Capture() { std::fclose(file_); }
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    std::FILE* file() const { return file_; }
    // What was written since the last call.
    QByteArray fresh() {
        std::fflush(file_);
        std::fseek(file_, read_, SEEK_SET);
        QByteArray bytes;
        char buffer[4096];
        std::size_t got = 0;
        while ((got = std::fread(buffer, 1, sizeof buffer, file_)) > 0) {
            bytes.append(buffer, static_cast<qsizetype>(got));
        }
        read_ += bytes.size();
        std::fseek(file_, 0, SEEK_END);
        return bytes;
    }

private:
    std::FILE* file_;
    long read_ = 0;
};

// Names a search may meet, as the busy texts carry them.
const std::vector<QString>& awkwardNames() {
    static const std::vector<QString> names = {
        QStringLiteral("/home/anna/Pictures/2019/Summer/IMG_2034.jpg"),
        QStringLiteral("/home/anna/Pictures/a\nline break.jpg"),
        QStringLiteral("/home/anna/Pictures/\x1b]0;title\a\x1b[2J\x1b[31mred.png"),
        QStringLiteral("/home/anna/Pictures/tab\there\rreturn.gif"),
        QStringLiteral("/home/anna/Pictures/\u202eevil\u202c.jpg"),
        QStringLiteral("/home/anna/Pictures/") + QString(300, QLatin1Char('x')) +
            QStringLiteral("/Garden.png"),
        QStringLiteral("/home/anna/写真/旅行/京都の庭園と桜の写真ファイル名がとても長い.jpg"),
        QStringLiteral("/home/anna/Pictures/Cafe\u0301 \U0001F4F7 ") + QString(80, QChar(0x65e5)) +
            QStringLiteral(".jpg"),
    };
    return names;
}

// A recorded search: folders read, 1461 files at 20 a second for the first
// ten seconds (from the cache) and 5 a second afterwards, a busy text every
// 250 ms and a step every 100 ms, as the engine paces them.
struct Recorded {
    QByteArray output;
    std::vector<QString> rowAfterEvent; // what the line shows after each event
    std::vector<double> secondsAfterReset;
    int draws = 0;
    double seconds = 0;
    FakeTerminal terminal;
    explicit Recorded(int columns) : terminal(columns) {}
};

Recorded record(int columns) {
    Recorded run(columns);
    TestClock clock;
    Capture out;
    const auto start = clock.now;
    {
        StatusLine line(out.file(), columns, clock.function());
        const auto seen = [&](double sinceReset) {
            const QByteArray bytes = out.fresh();
            run.output += bytes;
            run.draws += static_cast<int>(bytes.count("\r") - bytes.count("\r\033[K"));
            run.terminal.feed(bytes);
            run.rowAfterEvent.push_back(run.terminal.currentRow());
            run.secondsAfterReset.push_back(sinceReset);
        };
        for (const QString& folder :
             {QStringLiteral("/home/anna/Pictures"), QStringLiteral("/home/anna/写真/旅行")}) {
            line.setBusy(QStringLiteral("Reading Directory:\n") + folder);
            seen(-1);
            clock.now += 30ms;
        }
        const int total = 1461;
        line.reset(total);
        const auto resetAt = clock.now;
        const auto since = [&] {
            return std::chrono::duration<double>(clock.now - resetAt).count();
        };
        seen(since());
        int done = 0;
        for (int tick = 0; done < total && tick < 4000; ++tick) {
            clock.now += 100ms;
            const int perTick = since() <= 10 ? 2 : (tick % 2 == 0 ? 1 : 0);
            if (perTick > 0) {
                done += perTick;
                line.step(perTick, true);
                seen(since());
            }
            if (tick % 3 == 0) {
                const QString name = awkwardNames()[tick / 3 % awkwardNames().size()];
                line.setBusy(QStringLiteral("Processed File (%1 of %2):\r\n%3")
                                 .arg(done)
                                 .arg(total)
                                 .arg(name));
                seen(since());
            }
        }
        line.finish();
        seen(since());
    }
    run.output += out.fresh();
    run.seconds = std::chrono::duration<double>(clock.now - start).count();
    return run;
}

class RecordedSearch : public ::testing::TestWithParam<int> {};

TEST_P(RecordedSearch, OneLineRedrawnInPlaceThatFitsAndIsClearedAtTheEnd) {
    const int columns = GetParam();
    const Recorded run = record(columns);

    EXPECT_TRUE(run.terminal.faults().isEmpty())
        << run.terminal.faults().join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(run.output.count('\n'), 0) << "no line feed, ever";
    EXPECT_GT(run.output.count('\r'), 100);
    EXPECT_GT(run.output.count("\033[K"), 100);
    EXPECT_LE(run.terminal.widest(), columns);
    EXPECT_TRUE(run.terminal.screen().isEmpty())
        << "left behind: " << run.terminal.screen().join('|').toStdString();
    // At most ten redraws a second on the line's own clock.
    EXPECT_LE(run.draws, static_cast<int>(run.seconds * 10) + 1) << run.seconds << " s";

    bool estimated = false;
    bool namedAFile = false;
    const QRegularExpression left(QStringLiteral("\\b\\d+:\\d\\d left\\b"));
    for (std::size_t event = 0; event < run.rowAfterEvent.size(); ++event) {
        const QString& row = run.rowAfterEvent[event];
        SCOPED_TRACE(row.toStdString());
        if (row.contains(left)) {
            EXPECT_GE(run.secondsAfterReset[event], ProgressRate::warmUp.count())
                << "an estimate before the warm-up";
            estimated = true;
        }
        namedAFile = namedAFile || row.contains(QStringLiteral("Garden.png")) ||
                     row.contains(QStringLiteral("IMG_2034.jpg"));
        EXPECT_FALSE(row.contains(QStringLiteral("(1"))) << "the busy text's own count";
    }
    EXPECT_TRUE(estimated) << "the time left never appeared";
    if (columns >= 100) {
        EXPECT_TRUE(namedAFile) << "the file at hand keeps its name";
    }
}

INSTANTIATE_TEST_SUITE_P(Columns, RecordedSearch, ::testing::Values(40, 120));

TEST(StatusLine, FitsEveryWidthWithAllItsParts) {
    for (int columns = 1; columns <= 140; ++columns) {
        SCOPED_TRACE(columns);
        TestClock clock;
        Capture out;
        StatusLine line(out.file(), columns, clock.function());
        line.reset(100000);
        for (int second = 0; second < 8; ++second) {
            if (second == 7) {
                line.setBusy(QStringLiteral("Processed File (1750 of 100000):\n") +
                             awkwardNames()[5]);
            }
            clock.now += 1s;
            line.step(250, true);
        }
        FakeTerminal terminal(columns);
        terminal.feed(out.fresh());
        EXPECT_TRUE(terminal.faults().isEmpty()) << terminal.faults().join(' ').toStdString();
        EXPECT_LE(terminal.widest(), columns);
        if (columns >= 40) {
            EXPECT_TRUE(terminal.currentRow().contains(QStringLiteral("2.0%")))
                << terminal.currentRow().toStdString();
        }
        if (columns >= 120) {
            EXPECT_TRUE(terminal.currentRow().contains(QStringLiteral("250 files/s")))
                << terminal.currentRow().toStdString();
            EXPECT_TRUE(terminal.currentRow().contains(QStringLiteral("6:32 left")))
                << terminal.currentRow().toStdString();
        }
    }
}

// The line steps aside for a log line and comes back after it, and a flood
// of changes is drawn a few times a second only.
TEST(StatusLine, ClearedForOtherOutputAndRedrawnOnItsPace) {
    TestClock clock;
    Capture out;
    FakeTerminal terminal(80);
    StatusLine line(out.file(), 80, clock.function());
    line.reset(10);
    line.setBusy(QStringLiteral("Processed File (0 of 10):\n/p/a.jpg"));
    line.clear();
    std::fputs("dorvane-cli: skipped (broken): /p/a.jpg\n", out.file());
    clock.now += 150ms;
    line.update();
    for (int step = 0; step < 5; ++step) {
        line.step(1, true);
    }
    EXPECT_TRUE(line.pending()) << "five steps at once: one redraw now, the rest waits";
    clock.now += 100ms;
    line.update();
    EXPECT_FALSE(line.pending());
    terminal.feed(out.fresh());
    const QStringList screen = terminal.screen();
    ASSERT_EQ(screen.size(), 2) << screen.join('|').toStdString();
    EXPECT_EQ(screen[0], QStringLiteral("dorvane-cli: skipped (broken): /p/a.jpg"));
    EXPECT_TRUE(screen[1].contains(QStringLiteral(" 50.0%  5/10 /p/a.jpg")))
        << screen[1].toStdString();
}

TEST(ProgressRate, SpeedAndTimeLeftFollowTheLastSecondsAfterAWarmUp) {
    ProgressRate rate;
    ProgressRate::Clock::time_point now{};
    rate.restart(0, now);
    std::int64_t position = 0;
    const auto run = [&](int perSecond, int seconds) {
        for (int tick = 0; tick < seconds * 10; ++tick) {
            now += 100ms;
            position += perSecond / 10;
            rate.record(position, now);
        }
    };
    run(1000, 2);
    EXPECT_FALSE(rate.perSecond(now)) << "still warming up";
    EXPECT_FALSE(rate.secondsLeft(100, now));
    // A warm start from the cache, then files that must be decoded.
    run(1000, 8);
    EXPECT_NEAR(*rate.perSecond(now), 1000, 1);
    run(10, 6);
    // Overall that is 10060 files in 16 s, 629 a second; the last seconds
    // say 10.
    EXPECT_NEAR(*rate.perSecond(now), 10, 0.5);
    EXPECT_NEAR(*rate.secondsLeft(500, now), 50, 3);

    // Nothing moves for longer than the window: no estimate.
    now += ProgressRate::window + 1s;
    EXPECT_NEAR(*rate.perSecond(now), 0, 1e-9);
    EXPECT_FALSE(rate.secondsLeft(500, now));

    // Going back starts over, warm-up included.
    rate.record(3, now);
    EXPECT_FALSE(rate.perSecond(now));
}

TEST(ColumnText, NamesAreCutToTheirColumnsKeepingTheirEnds) {
    const struct {
        QString text;
        int columns;
        QString middle;
        QString end;
    } cases[] = {
        {"/home/anna/Garden.png", 30, "/home/anna/Garden.png", "/home/anna/Garden.png"},
        {"/home/anna/Pictures/Garden.png", 16, "/home…Garden.png", "/home/anna/Pict…"},
        {"/写真/旅行/京都.jpg", 12, "/写…京都.jpg", "/写真/旅行/…"},
        // A wide character that does not fit is not split.
        {"写真写真写真", 6, "…写真", "写真…"},
        // An accent stays with its letter.
        {"Cafe\u0301-Cafe\u0301-Cafe\u0301", 8, "Ca…-Cafe\u0301", "Cafe\u0301-Ca…"},
        {"abc", 0, "", ""},
        {"abcdef", 1, "…", "…"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.text.toStdString() + " in " + std::to_string(test.columns));
        EXPECT_EQ(Cli::shortenedInMiddle(test.text, test.columns), test.middle);
        EXPECT_EQ(Cli::shortenedAtEnd(test.text, test.columns), test.end);
    }
}

TEST(ColumnText, WhatWouldActOnTheTerminalIsReplaced) {
    EXPECT_EQ(Cli::printableText(QStringLiteral("a\x1b[2Jb\tc\u0085d\u202ee\u2028f\x7f")),
              QStringLiteral("a?[2Jb?c?d?e?f?"));
    const QChar lone[] = {QChar(0x61), QChar(0xd800), QChar(0x62)};
    EXPECT_EQ(Cli::printableText(QString(lone, 3)), QStringLiteral("a\uFFFDb"));
    EXPECT_EQ(Cli::columnsOf(QStringLiteral("Cafe\u0301 写真 \U0001F4F7")), 12);
}

TEST(StatusLineTexts, DurationsAndSpeeds) {
    const struct {
        double seconds;
        const char* shown;
    } durations[] = {{0, "0:00"},       {6.2, "0:07"},        {59.5, "1:00"},    {754, "12:34"},
                     {3723, "1:02:03"}, {359999, "99:59:59"}, {1e9, "99:59:59+"}};
    for (const auto& test : durations) {
        EXPECT_EQ(Cli::durationText(test.seconds), QLatin1String(test.shown)) << test.seconds;
    }
    EXPECT_EQ(Cli::rateText(0.26), QStringLiteral("0.3"));
    EXPECT_EQ(Cli::rateText(9.94), QStringLiteral("9.9"));
    EXPECT_EQ(Cli::rateText(9.96), QStringLiteral("10"));
    EXPECT_EQ(Cli::rateText(212.4), QStringLiteral("212"));
}

} // namespace
