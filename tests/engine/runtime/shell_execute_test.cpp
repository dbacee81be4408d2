// SPDX-License-Identifier: GPL-3.0-or-later
#include "Files/ShellExecute.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>

#include <mutex>
#include <thread>

#include <pthread.h>

namespace {

// Answers the question itself and records what would have been opened.
class FakeHost : public ShellHost {
public:
    // Records the question and replies with the preset `answer`, so each case chooses whether the
    // person agrees to the visit.
    bool confirmVisit(const QString& question) override {
        questions.append(question);
        return answer;
    }
    // Runs away from the test thread, as the checks below expect, so the recording is guarded by
    // the mutex. Joining with '|' makes an empty parameter and directory read as "target||". The
    // 32-byte buffer exceeds the 16 bytes Linux allows for a thread name.
    bool open(const QString& target, const QString& parameters, const QString& directory) override {
        std::lock_guard lock(mutex);
        opened.append(target + "|" + parameters + "|" + directory);
        openedElsewhere = std::this_thread::get_id() != mainThread;
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof name);
        threadName = name;
        return accepts;
    }

    bool answer = true;
    bool accepts = true;
    QStringList questions;
    std::mutex mutex;
    QStringList opened;
    bool openedElsewhere = false;
    QString threadName;
    // Captured when the host is built on the test thread; open() compares its own thread against
    // it.
    const std::thread::id mainThread = std::this_thread::get_id();
};

} // namespace

// Web addresses, http, https and an upper-case FTP scheme alike, are asked about first; a "no"
// means nothing is opened and the call returns false. Plain paths and mailto are opened without a
// question, and the result then follows whether the opener accepts.
TEST(ShellExecuteThreaded, WebAddressesAreConfirmedFirst) {
    struct Case {
        QString target;
        bool answer;
        bool accepts;
        bool asked;
        bool opened;
        bool result;
    };
    const Case cases[] = {
        {"http://example.org/help", true, true, true, true, true},
        {"http://example.org/help", false, true, true, false, false},
        {"https://example.org", false, true, true, false, false},
        {"FTP://files.example.org", true, true, true, true, true},
        {"/pics/2009/a b.jpg", false, true, false, true, true},
        {"/pics/2009", true, false, false, true, false}, // the opener refused
        {"mailto:someone@example.org", false, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString() + (c.answer ? " yes" : " no"));
        // A fresh host per case keeps one case's questions and openings out of the next.
        FakeHost host;
        host.answer = c.answer;
        host.accepts = c.accepts;
        Shell::Installation installed(host);
        EXPECT_EQ(ShellExecuteThreaded(c.target), c.result);
        EXPECT_EQ(host.questions,
                  c.asked ? QStringList{"Visit: " + c.target + " ?"} : QStringList{});
        EXPECT_EQ(host.opened, c.opened ? QStringList{c.target + "||"} : QStringList{});
        if (c.opened) {
            EXPECT_TRUE(host.openedElsewhere) << "opened on the executer's thread";
            // Linux keeps at most 15 bytes of a thread name plus its terminator, so the executer's
            // longer name shows as "ShellExecuteThr".
            EXPECT_EQ(host.threadName, "ShellExecuteThr") << "the first 15 bytes of the name";
        }
    }
}

TEST(ShellExecuteThreaded, ParametersAndDirectoryReachTheOpener) {
    FakeHost host;
    Shell::Installation installed(host);
    // The parameters arrive at the opener exactly as given, quotes included.
    EXPECT_TRUE(ShellExecuteThreaded("/usr/bin/gimp", "\"/pics/a b.jpg\"", "/pics"));
    EXPECT_EQ(host.opened, QStringList{"/usr/bin/gimp|\"/pics/a b.jpg\"|/pics"});
}

// No host is installed here, and the call still has to return: it refuses the web address.
TEST(ShellExecuteThreaded, WithoutAHostWebAddressesAreRefused) {
    EXPECT_FALSE(ShellExecuteThreaded("http://example.org"));
}

// Files go to xdg-open as an absolute, normalised path: a relative name joins the given directory
// or the current one, and ".." and a trailing slash vanish. A name such as "-x.png" becomes an
// absolute path that no longer starts with '-'. Addresses pass through unchanged, spaces included.
// A program target runs itself, with its parameters split and their quotes removed.
TEST(DesktopOpenCommand, ProgramAndArguments) {
    struct Case {
        QString target;
        QString parameters;
        QString directory;
        DesktopCommand expected;
    };
    const QString here = QDir::currentPath();
    const Case cases[] = {
        {"/pics/a b.jpg", "", "", {"xdg-open", {"/pics/a b.jpg"}, ""}},
        {"https://example.org/?q=a b", "", "", {"xdg-open", {"https://example.org/?q=a b"}, ""}},
        {"sub/x.png", "", "/pics", {"xdg-open", {"/pics/sub/x.png"}, "/pics"}},
        {"-x.png", "", "", {"xdg-open", {here + "/-x.png"}, ""}},
        {"/pics/../docs/", "", "", {"xdg-open", {"/docs"}, ""}},
        {"/usr/bin/gimp",
         "\"/pics/a b.jpg\" --new",
         "/pics",
         {"/usr/bin/gimp", {"/pics/a b.jpg", "--new"}, "/pics"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        const DesktopCommand command = desktopOpenCommand(c.target, c.parameters, c.directory);
        EXPECT_EQ(command.program, c.expected.program);
        EXPECT_EQ(command.arguments, c.expected.arguments);
        EXPECT_EQ(command.workingDirectory, c.expected.workingDirectory);
    }
}

// Whatever quotedParameter makes of a name, splitting the parameters must give back that one name,
// even with quotes, tab, newline, non-ASCII letters or apostrophes in it.
TEST(DesktopOpenCommand, AQuotedParameterSplitsBackIntoTheSameName) {
    for (const QString& name :
         {QStringLiteral("/pics/a b.jpg"), QStringLiteral("/pics/say \"cheese\".jpg"),
          QStringLiteral("/pics/\"\"\"three\".jpg"), QStringLiteral("/pics/tab\there\nline.jpg"),
          QStringLiteral("/pics/äöü 'x'.jpg")}) {
        SCOPED_TRACE(name.toStdString());
        const DesktopCommand command =
            desktopOpenCommand(QStringLiteral("/usr/bin/viewer"), quotedParameter(name), {});
        EXPECT_EQ(command.arguments, QStringList{name});
    }
}
