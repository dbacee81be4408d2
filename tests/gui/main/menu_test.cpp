// SPDX-License-Identifier: GPL-3.0-or-later
// The menus' commands: the help documents, the homepage, the About box and
// the data directory, each reaching the desktop or a dialog once.
#include "LogBook.h"
#include "test_support.h"

#include <QAction>
#include <QMenu>

namespace {

using MainTest::WindowTest;

// The fixture adds nothing to WindowTest and only names the group of menu tests.
class Menus : public WindowTest {};

TEST_F(Menus, HelpOpensTheShippedDocuments) {
    open();
    // Run from the build tree, the documents are those of the sources.
    emit child<QMenu>("Help")->aboutToShow();
    EXPECT_TRUE(child<QAction>("Contents")->isVisible());
    const struct {
        const char* item;
        const char* document;
    } cases[] = {{"Contents", "/docs/user/guide.html"},
                 {"CHANGELOG", "/docs/user/CHANGELOG.html"},
                 {"License", "/LICENSE"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // The list is cleared for each item, so a size of 1 means this action alone opened exactly
        // one URL.
        dialogs.opened.clear();
        child<QAction>(c.item)->trigger();
        ASSERT_EQ(dialogs.opened.size(), 1);
        EXPECT_TRUE(dialogs.opened.front().isLocalFile());
        EXPECT_TRUE(dialogs.opened.front().toLocalFile().endsWith(QLatin1String(c.document)))
            << dialogs.opened.front().toString().toStdString();
    }
    // The last log line comes from the License item, the last one triggered; the "]" closes the
    // line's time stamp.
    EXPECT_TRUE(window->logBook().lines().back().endsWith(QStringLiteral("] Showing LICENSE")));
    EXPECT_TRUE(dialogs.of(QStringLiteral("error")).isEmpty());
}

// An empty homepage asks nothing and opens nothing. A set homepage is asked about first and is
// opened only on a yes answer.
TEST_F(Menus, HomepageIsConfirmedFirstAndEmptyMeansNothing) {
    struct Case {
        const char* homepage;
        bool yes;
        int opened;
    } cases[] = {{"", true, 0},
                 {"https://dorvane.example/", false, 0},
                 {"https://dorvane.example/", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.homepage) + (c.yes ? " yes" : " no"));
        // The settings are written before open(), so the new window reads this case's homepage.
        writeSettings(QByteArray("[web]\nhomepage=") + c.homepage + '\n');
        open();
        dialogs.shown.clear();
        dialogs.opened.clear();
        dialogs.answers = {c.yes};
        child<QAction>("VisitHomepage")->trigger();
        EXPECT_EQ(dialogs.opened.size(), c.opened);
        // *c.homepage != 0 tests for an empty string, the one case that must ask no question.
        EXPECT_EQ(dialogs.of(QStringLiteral("question")).size(), *c.homepage != 0 ? 1 : 0);
        if (*c.homepage != 0) {
            EXPECT_TRUE(dialogs.of(QStringLiteral("question"))
                            .front()
                            .contains(QStringLiteral("Visit: https://dorvane.example/ ?")));
        }
        // The window is closed so that the next case's open() reads freshly written settings.
        close();
    }
}

TEST_F(Menus, AboutShowsTheTitleAndTheDataDirectoryOpens) {
    TFormMain& window = open();
    EXPECT_EQ(child<QAction>("About")->text(), QStringLiteral("About ") + window.windowTitle());
    child<QAction>("About")->trigger();
    // A run dialog is recorded under "dialog" by its class name.
    EXPECT_EQ(dialogs.of(QStringLiteral("dialog")), QStringList{QStringLiteral("TFormAbout")});

    child<QAction>("MIDataDir")->trigger();
    EXPECT_EQ(dialogs.opened, QList<QUrl>{QUrl::fromLocalFile(data.path())});
}

TEST_F(Menus, BugReportTellsWhatRunsAndTheProgramGoesOn) {
    open();
    child<QAction>("BugReport1")->trigger();
    const QStringList errors = dialogs.of(QStringLiteral("error"));
    ASSERT_EQ(errors.size(), 1);
    // The recorded error joins caption and text with "|", so this checks the caption "Error..."
    // and a text starting with the title.
    EXPECT_TRUE(errors.front().startsWith(QStringLiteral("Error...|Bug Report\n\nDorvane ")));
    // The window still being enabled shows the report did not leave it in a blocked state.
    EXPECT_TRUE(window->isEnabled());
}

} // namespace
