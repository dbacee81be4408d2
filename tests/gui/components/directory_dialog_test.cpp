// SPDX-License-Identifier: GPL-3.0-or-later
// The folder chooser with a browser that answers from a list.
#include "components/DirectoryDialog.h"
#include "test_support.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <deque>

namespace {

// Answers each request with the next text, recording what it was asked.
struct ScriptedBrowser {
    // Answers are used front-first. Once they run out, the browser returns an empty string, which
    // the dialog treats as cancelled.
    std::deque<QString> answers;
    std::vector<TDirectoryDialog::Request> requests;

    TDirectoryDialog::Browser browser() {
        // The lambda captures this, so the script must outlive every Execute that uses the
        // browser.
        return [this](const TDirectoryDialog::Request& request) {
            requests.push_back(request);
            if (answers.empty()) {
                return QString();
            }
            QString next = answers.front();
            answers.pop_front();
            return next;
        };
    }
};

TEST(DirectoryDialog, ChoosesAFolder) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
    const QString sub = QDir(dir.path()).filePath("sub");

    QWidget owner;
    TDirectoryDialog dialog(&owner);
    dialog.setCaption("Add folder");
    dialog.setDirectory(dir.path());
    dialog.setAllowCreateFolder(true);
    // The answer holds "/../" and a trailing slash, so the dialog must normalise it to the plain
    // "sub" path to pass.
    ScriptedBrowser script{{sub + "/../sub/"}, {}};
    dialog.setBrowser(script.browser());
    QSignalSpy rejected(&dialog, &TDirectoryDialog::pathRejected);

    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.directory(), sub) << "clean, without the trailing slash";
    EXPECT_EQ(rejected.count(), 0);
    ASSERT_EQ(script.requests.size(), 1u);
    EXPECT_EQ(script.requests[0].owner, &owner);
    EXPECT_EQ(script.requests[0].caption, "Add folder");
    // The browser starts in the directory set before Execute, with the caption and create-folder
    // flag passed through unchanged.
    EXPECT_EQ(script.requests[0].start, dir.path());
    EXPECT_TRUE(script.requests[0].allowCreateFolder);
}

TEST(DirectoryDialog, CancelKeepsTheDirectory) {
    TDirectoryDialog dialog;
    dialog.setDirectory("/start");
    ScriptedBrowser script;
    dialog.setBrowser(script.browser());
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.directory(), "/start");
}

TEST(DirectoryDialog, RejectedPathsAskAgain) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath("file.txt");
    // A real file is created so that one answer exists on disk but is not a folder.
    QFile(file).open(QIODevice::WriteOnly);

    // Each case lists the answers in order, the paths expected to emit pathRejected, and whether a
    // folder is finally chosen. A relative path, a missing folder and a file are each rejected and
    // the user is asked again. In the last case an empty answer after a rejection ends as a
    // cancel.
    const struct {
        std::deque<QString> answers;
        QStringList rejected;
        bool chosen;
    } cases[] = {
        {{"relative/path", dir.path()}, {"relative/path"}, true},
        {{dir.filePath("missing"), file, dir.path()}, {dir.filePath("missing"), file}, true},
        {{file, ""}, {file}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers.front().toStdString());
        TDirectoryDialog dialog;
        ScriptedBrowser script{c.answers, {}};
        dialog.setBrowser(script.browser());
        QSignalSpy rejected(&dialog, &TDirectoryDialog::pathRejected);
        EXPECT_EQ(dialog.Execute(), c.chosen);
        QStringList paths;
        for (const QList<QVariant>& signal : rejected) {
            paths << signal.at(0).toString();
        }
        EXPECT_EQ(paths, c.rejected);
        // On cancel the directory stays empty, because these dialogs never had one set.
        EXPECT_EQ(dialog.directory(), c.chosen ? dir.path() : QString());
    }
}

TEST(DirectoryDialog, TheDefaultBrowserServesDialogsWithoutTheirOwn) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ScriptedBrowser script{{dir.path()}, {}};
    // The default browser is static and shared by every dialog without its own browser. It is
    // cleared before the expectations so a failure cannot leave the script's dangling lambda
    // behind for later tests.
    TDirectoryDialog::setDefaultBrowser(script.browser());
    TDirectoryDialog dialog;
    const bool chosen = dialog.Execute();
    TDirectoryDialog::setDefaultBrowser({});
    EXPECT_TRUE(chosen);
    EXPECT_EQ(dialog.directory(), dir.path());
}

} // namespace
