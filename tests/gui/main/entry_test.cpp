// SPDX-License-Identifier: GPL-3.0-or-later
// The program's entry: its command line, its title, its window size, the
// deletion rules' stored order, and failures in event handlers.
#include "DorvaneApplication.h"
#include "RuleOrder.h"
#include "StartArguments.h"
#include "Version.h"
#include "WindowSizing.h"
#include "test_support.h"

#include "Threads/Exceptions.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

// Each case passes its arguments with "/start" as the directory to resolve against. The cases show
// that the uninstall flag is set only by an argument that equals "--uninstall" in any letter case,
// wherever it stands. A longer word such as "--uninstallx", a single dash, or an empty list leaves
// the flag unset.
TEST(StartArgumentsTest, UninstallAnywhereInAnyCase) {
    struct Case {
        QStringList arguments;
        bool uninstall;
    } cases[] = {
        {{QStringLiteral("--uninstall")}, true},
        {{QStringLiteral("/pictures"), QStringLiteral("--UnInstall"), QStringLiteral("x")}, true},
        {{QStringLiteral("/pictures"), QStringLiteral("--uninstallx")}, false},
        {{QStringLiteral("-uninstall")}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        // The trace labels a failure with the joined arguments, so each case can be told apart;
        // the empty case gets an empty label.
        SCOPED_TRACE(c.arguments.join(u' ').toStdString());
        EXPECT_EQ(parseStartArguments(c.arguments, QStringLiteral("/start")).uninstall,
                  c.uninstall);
    }
}

// The expected list shows how the folders are resolved. "Pictures" and "../other" are resolved
// against "/home/ann" and normalised. The trailing slash of "/media/usb/" is dropped. The file URL
// is decoded, so %20 becomes a space. The option "--verbose" and the https URL do not become
// folders.
TEST(StartArgumentsTest, FoldersBecomeAbsolutePaths) {
    const StartArguments result = parseStartArguments(
        {QStringLiteral("Pictures"), QStringLiteral("--verbose"), QStringLiteral("/media/usb/"),
         QStringLiteral("file:///home/ann/My%20Photos"), QStringLiteral("https://example.org/x"),
         QStringLiteral("../other")},
        QStringLiteral("/home/ann"));
    EXPECT_FALSE(result.uninstall);
    EXPECT_EQ(result.folders,
              (QStringList{QStringLiteral("/home/ann/Pictures"), QStringLiteral("/media/usb"),
                           QStringLiteral("/home/ann/My Photos"), QStringLiteral("/home/other")}));
}

// The minor number is padded to at least two digits (2 gives "02", 10 stays "10", 123 stays
// "123"). The patch number is appended only when it is not 0, and the suffix starts with a space.
TEST(VersionTest, SuffixShowsTheThirdPartOnlyWhenSet) {
    struct Case {
        int major, minor, patch;
        const char* suffix;
    } cases[] = {{1, 2, 3, " 1.02.3"},
                 {1, 2, 0, " 1.02"},
                 {0, 1, 0, " 0.01"},
                 {2, 10, 0, " 2.10"},
                 {3, 123, 7, " 3.123.7"}};
    for (const Case& c : cases) {
        EXPECT_EQ(Version::suffix(c.major, c.minor, c.patch), QString::fromLatin1(c.suffix));
    }
    EXPECT_TRUE(Version::applicationTitle().startsWith(QStringLiteral("Dorvane ")));
}

// The design size is 942x694 at 96 dpi and is scaled by dpi/96, so 144 dpi gives 1413x1041. Each
// side is then cut to the work area on its own: at 192 dpi, 1884x1388 becomes 1000x1388 on a
// 1000x3000 area.
TEST(WindowSizingTest, DesignSizeScaledAndLimitedToTheScreen) {
    struct Case {
        double dpi;
        QSize work;
        QSize expected;
    } cases[] = {
        {96, {1920, 1080}, {942, 694}},
        {144, {2560, 1440}, {1413, 1041}},
        {144, {1280, 1000}, {1280, 1000}},
        {192, {1000, 3000}, {1000, 1388}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(WindowSizing::minimumClientSize(WindowSizing::Design, c.dpi, c.work), c.expected);
    }
}

// A saved order is used only when it has exactly as many codes as the language list (nine); a list
// of two or ten is ignored. In the duplicate case, code 8, absent from the saved list, still ends
// the result, so all nine codes remain.
TEST(RuleOrderTest, StoredOrderOfTheRightLengthRearrangesTheCodes) {
    const QList<int> language = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    struct Case {
        const char* name;
        QList<int> saved;
        QList<int> expected;
    } cases[] = {
        {"reordered", {1, 0, 7, 2, 3, 4, 5, 6, 8}, {1, 0, 7, 2, 3, 4, 5, 6, 8}},
        {"too short", {1, 0}, language},
        {"too long", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, language},
        // A code twice: its second place finds nothing after it and moves nothing.
        {"duplicate", {3, 3, 0, 1, 2, 4, 5, 6, 7}, {3, 0, 1, 2, 4, 5, 6, 7, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RuleOrder::apply(language, c.saved), c.expected);
    }
}

// An object whose event handler fails.
class Failing : public QObject {
public:
    // Only QEvent::User throws; every other event goes to QObject::event, so the object is
    // created, handled and destroyed as usual.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) {
            // The report joins the caption and the text with a blank line, as the expected "Cannot
            // go on\n\ndisk full" shows.
            throw Threads::Exception(QStringLiteral("Cannot go on"), QStringLiteral("disk full"));
        }
        return QObject::event(event);
    }
};

// The report callback installed in main appends to a list shared by all tests, so the list is
// emptied first.
TEST(ApplicationTest, FailureInAnEventHandlerIsReportedAndTheProgramGoesOn) {
    MainTest::reportedFailures().clear();
    Failing object;
    // Qt takes the posted event and deletes it after delivery; processEvents then delivers it on
    // this thread.
    QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    EXPECT_EQ(MainTest::reportedFailures(),
              QStringList{QStringLiteral("Cannot go on\n\ndisk full")});
    // The loop still delivers.
    QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    // A second entry proves that the second throw was caught too, so the loop kept running after
    // the first failure.
    EXPECT_EQ(MainTest::reportedFailures().size(), 2);
}

} // namespace
