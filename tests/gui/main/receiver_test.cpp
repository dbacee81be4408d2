// SPDX-License-Identifier: GPL-3.0-or-later
// The window as the receiver of the message channel: each message sent or
// posted the way the workers do, then handled by the event loop.
#include "LogBook.h"
#include "test_support.h"

#include "Threads/Threads.h"
#include "components/TaskbarList.h"
#include "messages/Messages.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QProgressBar>
#include <QRegularExpression>

namespace {

using MainTest::WindowTest;

// Each test gets a window that is already open through SetUp.
class Receiver : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        open();
    }
    // Posted messages wait in the queue until this runs; sent ones take effect at once, which is
    // why several checks follow a send without calling it.
    static void handle() { QCoreApplication::processEvents(); }
    QString lastLine() const {
        const QStringList lines = window->logBook().lines();
        // An empty log gives an empty string instead of calling back() on an empty list.
        return lines.isEmpty() ? QString() : lines.back();
    }
};

TEST_F(Receiver, LogLinesCarryTheirTimeStamp) {
    postLogLine(QStringLiteral("first"));
    window->log(QStringLiteral("second"));
    handle();
    const QStringList lines = window->logBook().lines();
    ASSERT_GE(lines.size(), 2);
    // A line is a time stamp in [hh:mm:ss] form, one space, then the message.
    const QRegularExpression stamped(QStringLiteral(R"(^\[\d\d:\d\d:\d\d\] (first|second)$)"));
    EXPECT_TRUE(stamped.match(lines[lines.size() - 2]).hasMatch())
        << lines[lines.size() - 2].toStdString();
    EXPECT_TRUE(stamped.match(lines.back()).hasMatch()) << lines.back().toStdString();
    // Posted before the direct line, handled after it: lines are appended in
    // the order they arrive.
    EXPECT_TRUE(lines.back().endsWith(QStringLiteral("first")));
}

// With advance false the amount sets the value; with advance true it is added, but 0 still adds 1
// (3 becomes 4). The value is capped at the maximum (6 plus 50 gives 10). The taskbar follows the
// bar at each step.
TEST_F(Receiver, ProgressFollowsResetsAndSteps) {
    auto* bar = child<QProgressBar>("Progress");
    struct Step {
        std::int64_t amount;
        bool advance;
        int expected;
    };
    const Step steps[] = {{3, false, 3}, {0, true, 4}, {2, true, 6}, {50, true, 10}, {1, false, 1}};
    // The reset is sent, so the new maximum is visible without running the loop.
    sendProgressReset(10);
    EXPECT_EQ(bar->maximum(), 10);
    EXPECT_EQ(window->taskbar().maximum(), 10);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.expected);
        postProgressStep(step.amount, step.advance);
        handle();
        EXPECT_EQ(bar->value(), step.expected);
        EXPECT_EQ(window->taskbar().value(), step.expected);
    }
    // Steps still queued when a reset arrives are not applied to the new range.
    postProgressStep(7, false);
    sendProgressReset(4);
    handle();
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(bar->maximum(), 4);
}

// A non-empty status text makes the window busy and an empty text ends it; both are sent, so they
// apply immediately.
TEST_F(Receiver, BusyTextsStartAndEndTheBusyState) {
    sendStatusText(QStringLiteral("Reading Directory:\n/pictures"));
    EXPECT_TRUE(window->busy());
    EXPECT_EQ(window->statusText(), QStringLiteral("Reading Directory:\n/pictures"));
    sendStatusText(QString());
    EXPECT_FALSE(window->busy());
}

// The box is read at the time of each query: ticked gives Threads::IdlePriority, unticked gives 0.
TEST_F(Receiver, PriorityFollowsTheLowPriorityBox) {
    auto* box = child<QCheckBox>("CheckPriority");
    box->setChecked(true);
    EXPECT_EQ(sendQueryPriority(), Threads::IdlePriority);
    box->setChecked(false);
    EXPECT_EQ(sendQueryPriority(), 0);
}

// A broken file is deleted and logged only when the box is ticked; a folder stays even with the
// box on.
TEST_F(Receiver, BrokenFilesGoOnlyWhenDeleteBrokenIsOn) {
    struct Case {
        const char* name;
        bool deleteBroken;
        bool isFolder;
        bool gone;
    } cases[] = {
        {"off", false, false, false},
        {"on", true, false, true},
        {"folder", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses its own name, so the file from an earlier case cannot affect a later one.
        const QString path = files.filePath(QString::fromLatin1(c.name));
        if (c.isFolder) {
            ASSERT_TRUE(QDir().mkpath(path));
        } else {
            writeFile(path, "not a picture");
        }
        child<QCheckBox>("CheckBroken")->setChecked(c.deleteBroken);
        sendBrokenFile(path);
        EXPECT_EQ(!QFileInfo::exists(path), c.gone);
        EXPECT_EQ(lastLine().endsWith(QStringLiteral("Deleted File \"%1\"").arg(path)), c.gone);
    }
}

TEST_F(Receiver, QuestionsAndOpenedFilesGoThroughTheDialogs) {
    dialogs.answers = {false};
    // The queued answer false is returned. The recorded question is caption, text and a third part
    // "Yes", joined with "|".
    EXPECT_FALSE(sendQuestion(QStringLiteral("Warning..."), QStringLiteral("Wait on?")));
    EXPECT_EQ(dialogs.of(QStringLiteral("question")),
              QStringList{QStringLiteral("Warning...|Wait on?|Yes")});

    postOpenFile({QStringLiteral("/pictures/a.jpg"), false});
    postOpenFile({QStringLiteral("/videos/b.mkv"), true});
    // Both posted files are opened in the order they were posted, whatever their second field.
    handle();
    EXPECT_EQ(dialogs.opened, (QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/pictures/a.jpg")),
                                           QUrl::fromLocalFile(QStringLiteral("/videos/b.mkv"))}));
}

} // namespace
