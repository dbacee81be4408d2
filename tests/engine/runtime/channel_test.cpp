// SPDX-License-Identifier: GPL-3.0-or-later
#include "messages/ConsoleReceiver.h"
#include "messages/MessageChannel.h"
#include "messages/Messages.h"
#include "messages/RecordingReceiver.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using Synchros::WaitResult;

namespace {

const QRegularExpression kStampedLine(QStringLiteral("^\\[\\d\\d:\\d\\d:\\d\\d\\] (.*)$"));

// Strips the stamp from a line, so "[09:15:02] Ready." gives "Ready.". A line without a stamp
// comes back as "<no stamp: ...>", so an equality check on it fails and shows the raw line instead
// of passing by accident.
QString unstamped(const QString& line) {
    const QRegularExpressionMatch match = kStampedLine.match(line);
    return match.hasMatch() ? match.captured(1) : QStringLiteral("<no stamp: %1>").arg(line);
}

// Collects just the text of each record, in record order, so a sequence of texts can be compared
// with one QStringList.
QStringList texts(const std::vector<RecordingReceiver::Record>& records) {
    QStringList result;
    for (const auto& record : records) {
        result.append(record.text);
    }
    return result;
}

// A result group for the channel: the channel only moves the pointer.
std::shared_ptr<TPerformInfo> fakeGroup(std::shared_ptr<int> owner) {
    // Uses the aliasing constructor: the result shares ownership of owner's int but points at the
    // same address under another type. The tests only read it back as an int, so the group's
    // journey through the channel can be followed by who still owns that int.
    return std::shared_ptr<TPerformInfo>(owner, reinterpret_cast<TPerformInfo*>(owner.get()));
}

// Installs the recorder before each test and uninstalls it after. A test that swaps in another
// receiver must put recorder back before TearDown runs.
class Channel : public ::testing::Test {
protected:
    void SetUp() override { MessageChannel::install(recorder); }
    void TearDown() override { MessageChannel::uninstall(); }
    RecordingReceiver recorder;
};

} // namespace

TEST_F(Channel, SentMessagesAreServedWhileTheMainThreadIsInsideRun) {
    recorder.setPriorityReply(Threads::IdlePriority);
    recorder.setQuestionReply(false);
    FunctionThread worker([](void*) {
        sendStatusText("Collecting files");
        const std::int32_t priority = sendQueryPriority();
        sendBrokenFile("/pics/broken.jpg");
        const bool yes = sendQuestion("Warning...", "Continue?");
        postLogLine("worker done");
        // The result carries both replies back to the main thread. The question is answered No, so
        // the worker returns the priority reply, and run() matching IdlePriority proves that both
        // sends got their answers.
        return yes ? -1 : priority;
    });
    EXPECT_EQ(worker.run(), Threads::IdlePriority) << "the question was answered No";
    // postLogLine does not wait for its handler, so its record can still be queued after run()
    // returns. Dispatching here before counting avoids seeing only four records.
    QCoreApplication::processEvents(); // posted messages may still be queued

    const auto records = recorder.records();
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].message, msgStatusText);
    EXPECT_EQ(records[0].text, "Collecting files");
    EXPECT_EQ(records[1].message, msgQueryPriority);
    EXPECT_EQ(records[2].message, msgBrokenFile);
    EXPECT_EQ(records[2].text, "/pics/broken.jpg");
    EXPECT_EQ(records[3].message, msgQuestion);
    // The question's title and text arrive as one record text, joined by a newline.
    EXPECT_EQ(records[3].text, "Warning...\nContinue?");
    EXPECT_EQ(records[4].message, msgLogLine);
    // Log lines are recorded with a time stamp in front, so only the text after the stamp is
    // compared.
    EXPECT_EQ(unstamped(records[4].text), "worker done");
}

TEST_F(Channel, PostedMessagesArriveInOrder) {
    postProgressStep(10, false);
    postLogLine("first");
    postProgressStep(0, true);
    postOpenFile({"/films/a b.mp4", true});
    postProgressStep(5, true);
    // A post made on the main thread is only queued. Nothing is handled until the event loop runs.
    EXPECT_TRUE(recorder.records().empty()) << "posting never handles at once";
    QCoreApplication::processEvents();

    const auto records = recorder.records();
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].message, msgProgressStep);
    EXPECT_EQ(records[0].number, 10);
    EXPECT_FALSE(records[0].flag);
    EXPECT_EQ(unstamped(records[1].text), "first");
    // A zero step with the flag set is still delivered as a record of its own, between the log
    // line and the file.
    EXPECT_EQ(records[2].number, 0);
    EXPECT_TRUE(records[2].flag);
    EXPECT_EQ(records[3].message, msgOpenFile);
    EXPECT_EQ(records[3].text, "/films/a b.mp4");
    EXPECT_TRUE(records[3].flag);
    EXPECT_EQ(records[4].number, 5);
}

TEST_F(Channel, AResetDropsTheStepsQueuedBeforeIt) {
    for (int i = 1; i <= 50; ++i) {
        // These fifty steps are queued on the main thread before the worker starts, so they all
        // sit ahead of the reset.
        postProgressStep(i, true); // stale steps of the previous range
    }
    FunctionThread worker([](void*) {
        sendProgressReset(200);
        postProgressStep(3, true);
        return 0;
    });
    // The main thread dispatches nothing until the reset is queued too.
    worker.start();
    // Waiting until the worker is blocked in its send guarantees the reset is queued behind all
    // fifty steps before anything is dispatched. Without this wait, processEvents could handle the
    // steps before the reset exists.
    ASSERT_TRUE(eventually([] { return MessageChannel::waitingSenders() == 1; }));
    QCoreApplication::processEvents();
    // Serving the reset releases the worker, which then posts step 3 and ends. The second
    // processEvents delivers that step.
    EXPECT_EQ(worker.wait(Synchros::Infinite), WaitResult::Signalled);
    QCoreApplication::processEvents();

    const auto records = recorder.records();
    // Exactly two records means none of the fifty earlier steps survived the reset.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].message, msgProgressReset);
    EXPECT_EQ(records[0].number, 200);
    EXPECT_EQ(records[1].message, msgProgressStep);
    EXPECT_EQ(records[1].number, 3);
}

TEST_F(Channel, QueuedStatusTextsAreCoalescedToTheNewest) {
    FunctionThread first([](void*) {
        sendStatusText("Reading folders");
        return 1;
    });
    FunctionThread second([](void*) {
        sendStatusText("Comparing");
        return 2;
    });
    // The main thread dispatches nothing until both texts are queued.
    first.start();
    // The first text must be queued before the second thread starts, so that "Comparing" is surely
    // the newest of the two.
    ASSERT_TRUE(eventually([] { return MessageChannel::waitingSenders() == 1; }));
    second.start();
    ASSERT_TRUE(eventually([] { return MessageChannel::waitingSenders() == 2; }));
    QCoreApplication::processEvents();

    EXPECT_EQ(first.wait(Synchros::Infinite), WaitResult::Signalled);
    EXPECT_EQ(second.wait(Synchros::Infinite), WaitResult::Signalled);
    // The sender whose text was dropped by coalescing still returns from its send.
    EXPECT_EQ(MessageChannel::waitingSenders(), 0u) << "every sender was released";
    EXPECT_EQ(texts(recorder.recordsOf(msgStatusText)), QStringList{"Comparing"});
}

TEST_F(Channel, SendingOnTheMainThreadIsHandledAtOnce) {
    recorder.setPriorityReply(Threads::IdlePriority);
    EXPECT_EQ(sendQueryPriority(), Threads::IdlePriority);
    // Sending on the main thread needs no processEvents. An empty status text is still delivered
    // as a record.
    sendStatusText("");
    const auto records = recorder.records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].message, msgQueryPriority);
    EXPECT_EQ(records[1].message, msgStatusText);
    EXPECT_EQ(records[1].text, "");
}

TEST_F(Channel, AGroupIsHandedOverAndItsReplyReturns) {
    recorder.setGroupReply(2);
    auto owner = std::make_shared<int>(17);
    // The weak pointer watches the int without owning it, so the test can tell when its last owner
    // lets go.
    const std::weak_ptr<int> watch = owner;
    // Once owner is moved in, the only strong reference is inside the lambda's group, and
    // sendShowGroup moves it on into the channel.
    FunctionThread worker([group = fakeGroup(std::move(owner))](void*) mutable {
        return sendShowGroup(std::move(group));
    });
    EXPECT_EQ(worker.run(), 2);
    {
        const auto shown = recorder.recordsOf(msgShowGroup);
        ASSERT_EQ(shown.size(), 1u);
        // The recorded group points at the int, so reading it back as an int gives 17.
        EXPECT_EQ(*reinterpret_cast<int*>(shown[0].group.get()), 17);
    }
    // By now `shown` is out of scope and the worker has ended, so what keeps the int alive is held
    // inside recorder.
    EXPECT_FALSE(watch.expired());
    recorder.clear();
    EXPECT_TRUE(watch.expired()) << "the receiver held the last reference";
}

TEST_F(Channel, AFailingHandlerReleasesItsSender) {
    class Failing : public RecordingReceiver {
    public:
        // The exception escapes the handler. The test expects its what() text to reach
        // handlerFailed, and the blocked worker to return normally with 1.
        void statusText(const QString&) override { throw std::runtime_error("no status bar"); }
        void handlerFailed(const QString& message) override { failures.append(message); }
        QStringList failures;
    };
    // Only one receiver may be installed at a time, so the fixture's recorder must go before
    // Failing can be installed.
    MessageChannel::uninstall();
    Failing failing;
    MessageChannel::install(failing);
    FunctionThread worker([](void*) {
        sendStatusText("Busy");
        return 1;
    });
    EXPECT_EQ(worker.run(), 1);
    EXPECT_EQ(failing.failures, QStringList{"no status bar"});
    MessageChannel::uninstall();
    MessageChannel::install(recorder); // for TearDown
}

TEST(ChannelWithoutReceiver, PostedMessagesAreDroppedAndSentOnesReturnAtOnce) {
    ASSERT_FALSE(MessageChannel::isInstalled());
    postLogLine("nobody listens"); // the leak check of the sanitizer build watches this
    postProgressStep(1, true);
    postOpenFile({"/a.jpg", false});
    // With no receiver, each send returns a default reply at once: 0 for the priority and for the
    // group, and true for the question.
    EXPECT_EQ(sendQueryPriority(), 0);
    EXPECT_EQ(sendShowGroup(fakeGroup(std::make_shared<int>(1))), 0);
    sendStatusText("x");
    sendProgressReset(10);
    sendBrokenFile("/b.jpg");
    EXPECT_TRUE(sendQuestion("Warning...", "Continue?")) << "nobody to ask: work goes on";

    // Installing a receiver afterwards and running events yields no records, so the earlier posts
    // were not kept for later.
    RecordingReceiver recorder;
    MessageChannel::Installation installed(recorder);
    QCoreApplication::processEvents();
    EXPECT_TRUE(recorder.records().empty());
}

TEST(ChannelWithoutReceiver, MessagesQueuedWhenTheReceiverGoesAwayAreDropped) {
    RecordingReceiver early;
    MessageChannel::install(early);
    postLogLine("queued, never shown"); // freed with the queue
    postProgressStep(4, false);
    // The worker will block in its send. The reply is set before start, so any IdlePriority answer
    // could only come from early.
    FunctionThread worker([](void*) { return sendQueryPriority(); });
    early.setPriorityReply(Threads::IdlePriority);
    worker.start();
    ASSERT_TRUE(eventually([] { return MessageChannel::waitingSenders() == 1; }));
    // Uninstalling while a sender waits must release it with the no-receiver reply, not with
    // early's reply.
    MessageChannel::uninstall();
    EXPECT_EQ(worker.wait(Synchros::Infinite), WaitResult::Signalled);
    EXPECT_EQ(worker.exitCode(), 0) << "the no-receiver reply";

    RecordingReceiver later;
    MessageChannel::Installation installed(later);
    QCoreApplication::processEvents();
    EXPECT_TRUE(early.records().empty());
    // Neither receiver sees the two messages posted before the uninstall: they were discarded with
    // the queue, not handed to the next receiver.
    EXPECT_TRUE(later.records().empty());
}

TEST(ChannelWithoutReceiver, OnlyOneReceiverAtATime) {
    RecordingReceiver one;
    RecordingReceiver two;
    MessageChannel::Installation installed(one);
    // The second install is refused with logic_error, and the first receiver stays installed.
    EXPECT_THROW(MessageChannel::install(two), std::logic_error);
    EXPECT_TRUE(MessageChannel::isInstalled());
}

// Many workers at once, under a coordinator that waits for them on its own
// thread while the main thread sits in run: the picture of a search.
TEST_F(Channel, ManyWorkersReportWhileTheMainThreadRuns) {
    constexpr int kWorkers = 4;
    constexpr int kLines = 200;
    // The coordinator waits on its own thread, so the main thread stays in run() and serves the
    // workers' sends while they report.
    FunctionThread coordinator([](void*) {
        std::vector<std::unique_ptr<FunctionThread>> workers;
        for (int w = 0; w < kWorkers; ++w) {
            workers.push_back(std::make_unique<FunctionThread>(
                [w](void*) {
                    for (int i = 0; i < kLines; ++i) {
                        postLogLine(QStringLiteral("worker %1 line %2").arg(w).arg(i));
                        postProgressStep(0, true);
                        // For i = 0, 20, ..., 180, each worker sends 10 status texts. Each send
                        // blocks that worker until the main thread serves it.
                        if (i % 20 == 0) {
                            sendStatusText(QStringLiteral("worker %1 at %2").arg(w).arg(i));
                        }
                    }
                    return 0;
                },
                "FillWorkerThread"));
            workers.back()->start();
        }
        for (const auto& worker : workers) {
            worker->wait(Synchros::Infinite);
        }
        // This text is sent only after every worker has been waited for, so it is queued after all
        // the worker texts.
        sendStatusText("");
        return 0;
    });
    coordinator.run();
    QCoreApplication::processEvents();

    // Every post is delivered: 4 × 200 = 800 log lines and 800 steps.
    EXPECT_EQ(recorder.recordsOf(msgLogLine).size(), std::size_t{kWorkers} * kLines);
    EXPECT_EQ(recorder.recordsOf(msgProgressStep).size(), std::size_t{kWorkers} * kLines);
    const auto statuses = recorder.recordsOf(msgStatusText);
    ASSERT_FALSE(statuses.empty());
    // Status texts may be coalesced, so only an upper bound holds: 4 × 200 / 20 + 1 = 41, the 40
    // worker texts plus the final empty one.
    EXPECT_LE(statuses.size(), std::size_t{kWorkers} * kLines / 20 + 1);
    EXPECT_EQ(statuses.back().text, "");
}

namespace {

// Flushes pending writes, rewinds, and reads the whole file in 512-byte chunks until fread returns
// 0.
std::string readAll(std::FILE* file) {
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[512];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        text.append(buffer, got);
    }
    return text;
}

struct TempFile {
    // tmpfile can fail and return null, so each test checks the handle before using it.
    std::FILE* file = std::tmpfile();
    ~TempFile() { std::fclose(file); }
};

} // namespace

TEST(ConsoleReceiver, WritesLinesAndBusyTextsWithoutABarWhenNotATerminal) {
    TempFile out;
    ASSERT_NE(out.file, nullptr);
    {
        ConsoleReceiver console(out.file);
        MessageChannel::Installation installed(console);
        postLogLine("Ready.");
        // Sent on the main thread, this text is written at once, ahead of the posted log line,
        // which waits for processEvents. Without a bar, the reset and the step write nothing.
        sendStatusText("Comparing");
        sendProgressReset(10);
        postProgressStep(5, false);
        QCoreApplication::processEvents();
        console.setLowPriority(true);
        // After setLowPriority(true), the console answers the priority query with IdlePriority.
        EXPECT_EQ(sendQueryPriority(), Threads::IdlePriority);
    }
    const QString text = QString::fromStdString(readAll(out.file));
    const QStringList lines = text.split('\n');
    // Three pieces: the two lines plus the empty string after the final newline. No bar or
    // progress text appears in a non-terminal output.
    ASSERT_EQ(lines.size(), 3) << text.toStdString();
    EXPECT_EQ(lines[0], "Comparing") << "sent on the main thread: handled at once";
    EXPECT_EQ(unstamped(lines[1]), "Ready.");
    EXPECT_EQ(lines[2], "");
}

TEST(ConsoleReceiver, DrawsTheBarWhenAskedTo) {
    TempFile out;
    ASSERT_NE(out.file, nullptr);
    {
        ConsoleReceiver console(out.file, true);
        console.progressReset(10);
        console.progressStep(5, false);
        console.statusText("Comparing");
        console.logLine("[12:00:00] between");
        console.progressStep(0, true);
    }
    const std::string text = readAll(out.file);
    // After reset 10 and step 5, the bar is half full: 15 '#' and 15 '-' in 30 columns, followed
    // by 50.0% and the status text.
    EXPECT_NE(text.find("[###############---------------]  50.0% Comparing"), std::string::npos)
        << text;
    // A log line first erases the bar line with a carriage return and the erase-to-end-of-line
    // escape, then writes itself with its own newline.
    EXPECT_NE(text.find("\r\033[K[12:00:00] between\n"), std::string::npos) << text;
    // After the step (0, true) that follows 5 of 10, the bar is redrawn at 60%, and the status
    // text is still shown.
    EXPECT_NE(text.find("]  60.0% Comparing"), std::string::npos) << text;
    // The last four characters are '\r', ESC, '[' and 'K'.
    EXPECT_EQ(text.substr(text.size() - 4), "\r\033[K") << "the bar is cleared at the end";
}

namespace {

// A front end that only keeps log lines, as the main window's log book does:
// a skipped file reaches it as a line of its own.
class LogOnly : public RecordingReceiver {
public:
    // Calls MessageReceiver's own version, skipping whatever RecordingReceiver does for skipped
    // items. The test expects this default to arrive as a log line.
    void skipped(const SkippedItem& item) override { MessageReceiver::skipped(item); }
};

} // namespace

TEST(ChannelSkipped, ASkippedFileOrFolderBecomesALogLineOfTheLogBook) {
    LogOnly logBook;
    const MessageChannel::Installation installed(logBook);
    FunctionThread worker([](void*) {
        postSkipped({QStringLiteral("/pics/x.jpg"), SkipReason::TimeOut, {}});
        postSkipped({QStringLiteral("/pics/closed"), SkipReason::FolderNotRead,
                     QStringLiteral("permission denied")});
        return 0;
    });
    worker.run();
    // The worker has already ended, so both posts sit in the queue until processEvents delivers
    // them.
    QCoreApplication::processEvents();
    const auto lines = logBook.recordsOf(msgLogLine);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(unstamped(lines[0].text), "skipped (time-out): /pics/x.jpg");
    // The expected form is the reason in parentheses, then the path. When a detail is given, it
    // replaces the plain reason text inside the parentheses.
    EXPECT_EQ(unstamped(lines[1].text), "folder not read (permission denied): /pics/closed");
}

TEST(ChannelSkipped, TheConsoleCountsEachReasonAndWritesOneLinePerItem) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    {
        ConsoleReceiver console(out, false);
        const MessageChannel::Installation installed(console);
        postSkipped({QStringLiteral("/p/a.jpg"), SkipReason::Broken, {}});
        postSkipped({QStringLiteral("/p/b.jpg"), SkipReason::Broken, {}});
        postSkipped({QStringLiteral("/p/c.gif"), SkipReason::TooLarge, {}});
        QCoreApplication::processEvents();
        SkipCounts expected{};
        // SkipCounts is indexed by the reason's numeric value. at() throws if that value were out
        // of range.
        expected.at(static_cast<std::size_t>(SkipReason::Broken)) = 2;
        expected.at(static_cast<std::size_t>(SkipReason::TooLarge)) = 1;
        EXPECT_EQ(console.skipCounts(), expected);
    }
    std::rewind(out);
    char buffer[256] = {};
    // Reads at most 255 bytes, leaving the zeroed last byte as a terminator. The file is closed
    // before the text is compared.
    const std::size_t read = std::fread(buffer, 1, sizeof buffer - 1, out);
    std::fclose(out);
    // The console writes skipped items without a time stamp, one line each, in posting order.
    EXPECT_EQ(std::string(buffer, read), "skipped (broken): /p/a.jpg\nskipped (broken): /p/b.jpg\n"
                                         "skipped (too large): /p/c.gif\n");
}
