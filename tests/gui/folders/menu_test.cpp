// SPDX-License-Identifier: GPL-3.0-or-later
// The context menu of the folder list, and the language document reaching
// the box's controls by their names.
#include "folder_box_support.h"

#include "Files/ShellExecute.h"
#include "LanguageWidgets.h"
#include "language/LanguageManager.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Builds on FolderBoxTest and adds two helpers: one finds a context-menu entry by its object name,
// the other pops the menu up the way a right click on the list does. Each test then reads the
// entries' visibility or triggers them directly.
class FolderMenu : public FolderBoxTest {
protected:
    QAction* action(const char* name) { return child<QAction>(name); }

    // Opens the menu as a right click on the list does, and closes it again.
    void openMenu() {
        // Emitting the list's own context-menu signal makes the box set each entry's visibility
        // for the current list and selection; the point itself does not matter.
        emit list()->customContextMenuRequested(QPoint(4, 4));
        // Hiding the menu keeps it from staying open between cases, while the actions keep the
        // visibility the box just gave them, which is what the checks read.
        child<QMenu>("CtxFolders")->hide();
    }
};

TEST_F(FolderMenu, EntriesShowByListAndSelection) {
    const QString a = folder("a");
    const QString b = folder("b");
    // Each case gives the listed folders, the selection, and whether Open, Remove, Clear and
    // Perform should show; Add is expected in every case.
    const struct {
        const char* name;
        QStringList listed;
        QStringList selected;
        bool open, remove, clear, perform;
    } cases[] = {
        {"empty list", {}, {}, false, false, false, false},
        {"items, none selected", {a, b}, {}, false, false, true, true},
        {"items, one selected", {a, b}, {b}, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing first makes each case start from its own list rather than the folders left by
        // the case before.
        box.clearFolders();
        box.addFolders(c.listed);
        select(c.selected);
        openMenu();
        EXPECT_EQ(action("CtxFolderOpen")->isVisible(), c.open);
        EXPECT_EQ(action("CtxFolderRemove")->isVisible(), c.remove);
        EXPECT_EQ(action("CtxFolderClear")->isVisible(), c.clear);
        EXPECT_EQ(action("CtxFolderPerform")->isVisible(), c.perform);
        EXPECT_TRUE(action("CtxFolderAdd")->isVisible());
        // With one folder selected, Open is captioned with that folder's path and carries an icon.
        if (c.open) {
            EXPECT_EQ(action("CtxFolderOpen")->text(), c.selected.front());
            EXPECT_FALSE(action("CtxFolderOpen")->icon().isNull());
        }
    }
}

// Triggers the entries without opening the menu: Perform emits performRequested once, Remove drops
// only the selected folder a, Clear empties the list, and Add takes whatever the chooser returns,
// so the list ends as just a.
TEST_F(FolderMenu, EntriesActOnTheList) {
    const QString a = folder("a");
    const QString b = folder("b");
    box.addFolders({a, b});
    QSignalSpy perform(&box, &TFolderBox::performRequested);
    action("CtxFolderPerform")->trigger();
    EXPECT_EQ(perform.count(), 1);
    select({a});
    action("CtxFolderRemove")->trigger();
    EXPECT_EQ(rows(), QStringList{b});
    action("CtxFolderClear")->trigger();
    EXPECT_TRUE(rows().isEmpty());
    // The chooser ignores its parent, caption and start folder and always returns a, so Add needs
    // no dialog.
    box.setFolderChooser([&a](QWidget*, const QString&, const QString&) { return a; });
    action("CtxFolderAdd")->trigger();
    EXPECT_EQ(rows(), QStringList{a});
}

// Records what would be opened instead of starting the desktop's opener.
class RecordingShell final : public ShellHost {
public:
    // Declines any visit confirmation; only open() records anything.
    bool confirmVisit(const QString&) override { return false; }
    bool open(const QString& target, const QString& parameters, const QString&) override {
        // Target and parameters are joined, so the expected entry b also shows that no parameters
        // were passed.
        opened << target + parameters;
        return true;
    }
    QStringList opened;
};

TEST_F(FolderMenu, OpenShowsTheSelectedFolderInTheShell) {
    const QString a = folder("a");
    const QString b = folder("b");
    box.addFolders({a, b});
    RecordingShell shell;
    // The installation is held for the whole test so that Open reaches the recording host instead
    // of the desktop's opener.
    const Shell::Installation installed(shell);
    select({b});
    // The menu is opened first so that Open is set up for the selected folder b before it is
    // triggered.
    openMenu();
    action("CtxFolderOpen")->trigger();
    EXPECT_EQ(shell.opened, QStringList{b});
}

// The main window's language section addresses the box's controls.
class TFormMain : public QWidget {
    Q_OBJECT
};

// Loads German from the built-in resource and makes it the global manager; every expected string
// below is the German text of the main-window section.
TEST(FolderBoxLanguage, TheMainWindowSectionReachesTheControls) {
    Language::ConsoleFailure failure;
    TLanguageManager manager(TLanguageManager::resource(), QLocale(QLocale::German), failure);
    ASSERT_EQ(manager.currentName(), QStringLiteral("German"));
    TLanguageManager::setInstance(&manager);
    // The box sits inside a TFormMain so that translating that window reaches the box's controls
    // by their object names.
    TFormMain window;
    auto* box = new TFolderBox(&window);
    (new QVBoxLayout(&window))->addWidget(box);
    manager.translate(&window, Language::widgetTable());

    EXPECT_EQ(box->title(), QStringLiteral("Zu durchsuchende Ordner:"));
    auto* add = box->findChild<QToolButton*>(QStringLiteral("ButtonAddFolder"));
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->toolTip(), QStringLiteral("Einen Ordner zur Liste hinzufügen (+)"));
    EXPECT_EQ(add->accessibleName(), add->toolTip());
    auto* ctxAdd = box->findChild<QAction*>(QStringLiteral("CtxFolderAdd"));
    ASSERT_NE(ctxAdd, nullptr);
    EXPECT_EQ(ctxAdd->text(), QStringLiteral("Ordner &hinzufügen..."));

    // resetNewOnly puts the prompt text back on the label, which is then expected in German.
    box->resetNewOnly();
    auto* label = box->findChild<QLabel*>(QStringLiteral("LabelNewOnly"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Zuerst ein Datum wählen... -->"));

    QString caption;
    // The chooser records the caption it was asked with and returns an empty path, so nothing is
    // added.
    box->setFolderChooser([&caption](QWidget*, const QString& asked, const QString&) {
        caption = asked;
        return QString();
    });
    box->chooseFolder();
    EXPECT_EQ(caption, QStringLiteral("Zur Ordnerliste hinzufügen..."));
    // The global instance is cleared before the local manager goes out of scope.
    TLanguageManager::setInstance(nullptr);
}

} // namespace

#include "menu_test.moc"
