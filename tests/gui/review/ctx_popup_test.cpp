// SPDX-License-Identifier: GPL-3.0-or-later
// The compare window's per-file menu: its entries and separators, captions
// that show awkward file names as they are, and the side in its requests.
#include "components/IconManagement.h"
#include "review/CtxPopup.h"
#include "review/FilePopupMenu.h"
#include "review/MenuCaption.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// It refuses every request to trash and ignores failures. It only exists so that a file menu can
// be built, and no test here trashes anything.
class NoHost : public FileMenuHost {
public:
    bool confirmTrash(const QString&) override { return false; }
    void reportFailure(const QString&, const QString&) override {}
};

struct CaptionCase {
    QString name;    // the file's name on disk
    QString caption; // as the menu shows it
};

// Written out by hand: "&" doubled so it is no mnemonic, control characters
// as their visible symbols so a name stays on one line and no tab starts a
// shortcut column.
const CaptionCase captionCases[] = {
    {QStringLiteral("holiday 2009.jpg"), QStringLiteral("holiday 2009.jpg")},
    {QStringLiteral("  two  blanks .jpg"), QStringLiteral("  two  blanks .jpg")},
    {QStringLiteral("\"quoted\" 'single'.jpg"), QStringLiteral("\"quoted\" 'single'.jpg")},
    {QStringLiteral("line\nbreak.jpg"), QStringLiteral("line\u240Abreak.jpg")},
    {QStringLiteral("tab\there.jpg"), QStringLiteral("tab\u2409here.jpg")},
    {QStringLiteral("Tom & Jerry.jpg"), QStringLiteral("Tom && Jerry.jpg")},
    {QStringLiteral("Grüße ñ 日本 😀.jpg"), QStringLiteral("Grüße ñ 日本 😀.jpg")},
};

// A separator becomes "-", so the order of entries and separators can be compared as one list.
QStringList entryNames(const QMenu& menu) {
    QStringList names;
    for (const QAction* action : menu.actions()) {
        names.append(action->isSeparator() ? QStringLiteral("-") : action->objectName());
    }
    return names;
}

} // namespace

TEST(CtxPopup, EntriesAndSeparatorsInOrder) {
    QWidget window;
    TIconManagement icons;
    NoHost host;
    TFilePopupMenu files(host);
    CtxPopup popup(&window, icons, files);
    EXPECT_EQ(entryNames(*popup.menu()),
              QStringList({"CtxOpen", "CtxOpenFolder", "-", "CtxDelete", "CtxDeleteBoth", "-",
                           "CtxSwap", "-", "CtxWCM", "-", "CtxProperties"}));
    // The window's translation table finds them by name under the window.
    EXPECT_EQ(window.findChild<QAction*>("CtxSwap"), popup.action("CtxSwap"));
}

TEST(CtxPopup, CaptionsShowTheFileNameAndFolderAsTheyAre) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // The folder name itself holds quotes, an ampersand, an umlaut and a line break, so the folder
    // caption goes through the same escaping as the file names.
    const QString folder = temp.path() + "/a \"b\" & ü\nc";
    ASSERT_TRUE(QDir().mkpath(folder));

    QWidget window;
    TIconManagement icons;
    NoHost host;
    TFilePopupMenu files(host);
    CtxPopup popup(&window, icons, files);
    for (const CaptionCase& c : captionCases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString path = folder + "/" + c.name;
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();

        // Each file is created first, so prepare is called on a path that exists.
        ASSERT_TRUE(popup.prepare(CtxPopup::Side::Right, path));
        EXPECT_EQ(popup.action("CtxOpen")->text(), c.caption);
        // The free function must agree with the caption the menu shows, so other menus can escape
        // names in the same way.
        EXPECT_EQ(menuCaption(c.name), c.caption);
        // The folder entry shows the whole folder path. Here "&" becomes "&&" and the line break
        // becomes its visible symbol.
        EXPECT_EQ(popup.action("CtxOpenFolder")->text(), temp.path() + "/a \"b\" && ü\u240Ac");
        EXPECT_EQ(popup.path(), path);
    }
}

TEST(CtxPopup, RequestsCarryTheSideAndAnEmptyRightSideChangesNothing) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString left = temp.path() + "/left.jpg";
    // The temporary QFile creates an empty file and closes it when the statement ends.
    QFile(left).open(QIODevice::WriteOnly);

    QWidget window;
    TIconManagement icons;
    NoHost host;
    TFilePopupMenu files(host);
    CtxPopup popup(&window, icons, files);
    QSignalSpy open(&popup, &CtxPopup::openRequested);
    QSignalSpy remove(&popup, &CtxPopup::deleteRequested);
    QSignalSpy both(&popup, &CtxPopup::deleteBothRequested);
    QSignalSpy swap(&popup, &CtxPopup::swapRequested);

    ASSERT_TRUE(popup.prepare(CtxPopup::Side::Left, left));
    // An empty path is refused and leaves everything from the left file in place: the side, the
    // caption and what the requests carry.
    EXPECT_FALSE(popup.prepare(CtxPopup::Side::Right, QString()));
    EXPECT_EQ(popup.side(), CtxPopup::Side::Left);
    EXPECT_EQ(popup.action("CtxOpen")->text(), QStringLiteral("left.jpg"));

    popup.action("CtxOpen")->trigger();
    popup.action("CtxDelete")->trigger();
    popup.action("CtxDeleteBoth")->trigger();
    popup.action("CtxSwap")->trigger();
    // None of the spied signals may fire. The counts below would catch a stray emission.
    popup.action("CtxProperties")->trigger(); // does nothing
    ASSERT_EQ(open.count(), 1);
    EXPECT_EQ(open.at(0).at(0).value<CtxPopup::Side>(), CtxPopup::Side::Left);
    ASSERT_EQ(remove.count(), 1);
    EXPECT_EQ(remove.at(0).at(0).value<CtxPopup::Side>(), CtxPopup::Side::Left);
    // Only the count is checked, because the side this request carries is not checked here.
    EXPECT_EQ(both.count(), 1);
    ASSERT_EQ(swap.count(), 1);
    EXPECT_EQ(swap.at(0).at(0).value<CtxPopup::Side>(), CtxPopup::Side::Left);
}
