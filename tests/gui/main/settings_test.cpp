// SPDX-License-Identifier: GPL-3.0-or-later
// Settings into the controls and back, profiles, the update merge and the
// threshold presets, on real files in a temporary data directory.
#include "LogBook.h"
#include "test_support.h"

#include "folders/TFolderBox.h"
#include "settings/IniFile.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

namespace {

using MainTest::WindowTest;

class WindowSettings : public WindowTest {
protected:
    QList<int> ruleCodes() const { return window->ruleOrder(); }
    // Reads the file afresh on each call, so it sees what close() saved; "?" as default tells a
    // missing key apart from an empty value.
    QString value(const char* section, const char* key) const {
        return IniFile(settingsFile())
            .readString(QString::fromLatin1(section), QString::fromLatin1(key),
                        QStringLiteral("?"));
    }
    // Each item as text=data, e.g. "30=0" for the first item, which holds the current threshold.
    QStringList comboItems() const {
        auto* box = child<QComboBox>("ComboAutoSet");
        QStringList items;
        for (int i = 0; i < box->count(); ++i) {
            items << box->itemText(i) + u'=' + box->itemData(i).toString();
        }
        return items;
    }
    // Skips the first two menu actions, which are there before any profile is saved; the rest are
    // the profile names.
    QStringList profileEntries() const {
        QStringList names;
        const QList<QAction*> entries = child<QMenu>("Profile")->actions();
        for (qsizetype i = 2; i < entries.size(); ++i) {
            names << entries[i]->text();
        }
        return names;
    }
    // The first action whose text matches exactly, or nullptr when there is none.
    QAction* profileEntry(const QString& name) const {
        const QList<QAction*> entries = child<QMenu>("Profile")->actions();
        for (QAction* entry : entries) {
            if (entry->text() == name) {
                return entry;
            }
        }
        return nullptr;
    }
};

TEST_F(WindowSettings, HandWrittenFileReachesTheControlsAndGoesBack) {
    const QString pictures = folder(QStringLiteral("pictures"));
    const QString holiday = folder(QStringLiteral("holiday photos"));
    // A folder that is never created, so the autoload list holds one path that does not exist.
    const QString unplugged = QStringLiteral("/media/nobody/unplugged disk");
    // The autoload list mixes an unquoted path with quoted ones, one of them holding a space.
    writeSettings(QStringLiteral("[config]\n"
                                 "searchtype=3\nthreshold=20\nautonulldelete=1\nlistrecurse=0\n"
                                 "listautoload=1\nlistautoloadlist=%1,\"%2\",\"%3\"\ncachemc=0\n"
                                 "cachenm=1\nlowpriority=1\ndeletebroken=1\n"
                                 "saoorder=2,0,1,3,4,5,6,7,8\n"
                                 "[tweaks]\nnumthreads=3\nsaolevel=9\nnobin=1\n"
                                 "alternateimgapp=/usr/bin/viewer\n")
                      .arg(pictures, holiday, unplugged)
                      .toUtf8());
    TFormMain& window = open();

    // searchtype=3 ticks the fourth option, OptListInclusive, in the order of the options listed
    // in SearchTypeOutsideTheOptions.
    EXPECT_TRUE(child<QRadioButton>("OptListInclusive")->isChecked());
    EXPECT_EQ(child<QSlider>("Threshold")->value(), 20);
    EXPECT_TRUE(child<QCheckBox>("CheckAutoNullFiles")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("CheckListRecurse")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("CheckListAutoload")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("CheckCacheMC")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("CheckCacheNM")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("CheckPriority")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("CheckBroken")->isChecked());
    // The two existing folders come back as holiday then pictures, not in the file's order.
    EXPECT_EQ(window.folderBox().folders(), (QStringList{holiday, pictures}))
        << "a folder of the saved list that is gone is not searched";
    EXPECT_TRUE(window.logBook().lines().join(u'\n').contains(
        QStringLiteral("] Folder not found, not searched: ") + unplugged));
    EXPECT_EQ(ruleCodes(), (QList<int>{2, 0, 1, 3, 4, 5, 6, 7, 8}));
    // saoorder starts with code 2, and the first row reads Bigger File, so the rows follow the
    // saved codes.
    EXPECT_EQ(child<QListWidget>("SAO")->item(0)->text(), QStringLiteral("Bigger File"));
    EXPECT_EQ(window.threadCount(), 3);
    EXPECT_EQ(window.autoDeleteLimit(), 9);
    EXPECT_FALSE(window.useRecycleBin());
    EXPECT_EQ(window.alternateImageApp(), QStringLiteral("/usr/bin/viewer"));
    EXPECT_TRUE(window.logBook().lines().join(u'\n').contains(QStringLiteral("] Using 3 Threads")));

    const SearchSettings search = window.searchSettings();
    EXPECT_EQ(search.mode, SearchMode::ListInclusive);
    EXPECT_EQ(search.threshold, 20);
    EXPECT_FALSE(search.recurse);
    // useDatasetCache follows cachemc=0, and threadCount the tweaks' numthreads=3.
    EXPECT_FALSE(search.useDatasetCache);
    EXPECT_TRUE(search.autoDelete);
    EXPECT_EQ(search.threadCount, 3);

    // Changes made in the window are what the file holds once it closes.
    child<QRadioButton>("OptExclusive")->setChecked(true);
    child<QSlider>("Threshold")->setValue(44);
    child<QCheckBox>("CheckCacheMC")->setChecked(true);
    auto* rules = child<QListWidget>("SAO");
    // Moving row 3 up swaps it with row 2: 2,0,1,3 becomes 2,0,3,1, as saoorder shows after close.
    rules->setCurrentRow(3);
    QTest::mouseClick(child<QWidget>("SAOUp"), Qt::LeftButton);
    // Destroying the window writes the settings file that value() then reads.
    close();

    EXPECT_EQ(value("config", "searchtype"), QStringLiteral("2"));
    EXPECT_EQ(value("config", "threshold"), QStringLiteral("44"));
    EXPECT_EQ(value("config", "cachemc"), QStringLiteral("1"));
    EXPECT_EQ(value("config", "listrecurse"), QStringLiteral("0"));
    EXPECT_EQ(value("config", "saoorder"), QStringLiteral("2,0,3,1,4,5,6,7,8"));
    // The holiday folder is written quoted because its name has a space; the other path is written
    // bare.
    EXPECT_EQ(value("config", "listautoloadlist"),
              QStringLiteral("\"%1\",%2").arg(holiday, pictures));
    // The program writes only its own section: the tweaks stay as written.
    EXPECT_EQ(value("tweaks", "numthreads"), QStringLiteral("3"));
}

TEST_F(WindowSettings, SearchTypeOutsideTheOptions) {
    // searchType is written to the file, checked is the option expected to be ticked, saved is the
    // value expected back after close.
    struct Case {
        const char* searchType;
        int checked; // index of the ticked option, -1 for none
        const char* saved;
    } cases[] = {{"-1", -1, "-1"}, {"7", 0, "0"}, {"-2", 0, "0"}, {"4", 4, "4"}};
    const char* options[] = {"OptNormal", "OptInclusive", "OptExclusive", "OptListInclusive",
                             "OptListExclusive"};
    // -1 ticks nothing and is saved as -1; 7 and -2 fall back to the first option and are saved as
    // 0; 4, the last option, stays 4.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.searchType);
        writeSettings(QByteArray("[config]\nsearchtype=") + c.searchType + '\n');
        open();
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(child<QRadioButton>(options[i])->isChecked(), i == c.checked) << options[i];
        }
        // No ticked option searches every pair.
        EXPECT_EQ(window->searchSettings().mode,
                  c.checked < 0 ? SearchMode::Normal : static_cast<SearchMode>(c.checked));
        close();
        // Read after close, so this is what the window saved, not what was written.
        EXPECT_EQ(value("config", "searchtype"), QString::fromLatin1(c.saved));
    }
}

// Three codes where nine are expected: the saved order is dropped and the rules stay in code order
// 0 to 8, with None first.
TEST_F(WindowSettings, RuleOrderOfAnotherLengthIsIgnored) {
    writeSettings("[config]\nsaoorder=2,0,1\n");
    open();
    EXPECT_EQ(ruleCodes(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(child<QListWidget>("SAO")->item(0)->text(), QStringLiteral("None"));
}

TEST_F(WindowSettings, ProfileSavedFromTheMenuLoadsAgain) {
    writeSettings("[config]\nthreshold=22\ncachenm=0\n");
    open();
    EXPECT_TRUE(profileEntries().isEmpty());

    // The name the ask dialog returns; it becomes test.ini in the data directory.
    dialogs.textAnswer = QStringLiteral("test");
    child<QAction>("SaveCurrentProfile")->trigger();
    EXPECT_EQ(dialogs.of(QStringLiteral("ask")), QStringList{QStringLiteral("Profile:")});
    EXPECT_TRUE(QFileInfo(data.filePath(QStringLiteral("test.ini"))).isFile());
    EXPECT_EQ(profileEntries(), QStringList{QStringLiteral("test")});

    // Values changed after saving, so loading the profile has something to undo: 60 goes back to
    // 22 and the box is unticked again.
    child<QSlider>("Threshold")->setValue(60);
    child<QCheckBox>("CheckCacheNM")->setChecked(true);
    QAction* entry = profileEntry(QStringLiteral("test"));
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    EXPECT_EQ(child<QSlider>("Threshold")->value(), 22);
    EXPECT_FALSE(child<QCheckBox>("CheckCacheNM")->isChecked());

    // Closing keeps the profile's values in the settings file.
    close();
    EXPECT_EQ(value("config", "threshold"), QStringLiteral("22"));
    EXPECT_EQ(value("config", "cachenm"), QStringLiteral("0"));
}

TEST_F(WindowSettings, RefusedOrEmptyProfileNamesWriteNothing) {
    open();
    const QStringList before = QDir(data.path()).entryList(QDir::Files);
    // An empty name, the name of the settings file itself (dorvane.ini), and a name with a slash.
    for (const QString& name : {QString(), QStringLiteral("dorvane"), QStringLiteral("a/b")}) {
        SCOPED_TRACE(name.toStdString());
        dialogs.shown.clear();
        dialogs.textAnswer = name;
        child<QAction>("SaveCurrentProfile")->trigger();
        // Only the non-empty names get an error; the empty one is dropped silently, and either way
        // no file appears in the data directory.
        EXPECT_EQ(dialogs.of(QStringLiteral("error")).size(), name.isEmpty() ? 0 : 1);
        EXPECT_EQ(QDir(data.path()).entryList(QDir::Files), before);
    }
    EXPECT_TRUE(profileEntries().isEmpty());
}

TEST_F(WindowSettings, UpdateFileIsMergedOnceAndAnnounced) {
    // update.ini sits in the program folder, not the data directory; its threshold is what the
    // slider shows after open.
    writeFile(program.filePath(QStringLiteral("update.ini")), "[config]\nthreshold=12\n");
    open();
    EXPECT_EQ(dialogs.of(QStringLiteral("information")),
              QStringList{QStringLiteral("Information...|Configuration updated... Please check if "
                                         "something was changed.")});
    EXPECT_EQ(child<QSlider>("Threshold")->value(), 12);

    dialogs.shown.clear();
    // A second open over the same folders shows no notice, so the update is not merged again.
    open();
    EXPECT_TRUE(dialogs.of(QStringLiteral("information")).isEmpty());
}

TEST_F(WindowSettings, ThresholdPresets) {
    writeSettings("[config]\nthreshold=30\n[tweaks]\nchoosefrom=10, 5,5\nsaolevel=6\n");
    open();
    // Item 0 is the current threshold with data 0; the presets follow once each and in ascending
    // order: "10, 5,5" gives 5 and 10.
    EXPECT_EQ(comboItems(), (QStringList{QStringLiteral("30=0"), QStringLiteral("5=5"),
                                         QStringLiteral("10=10")}));
    auto* box = child<QComboBox>("ComboAutoSet");
    EXPECT_EQ(box->currentIndex(), 0);

    // Choosing a preset moves the threshold; the first item follows it.
    emit box->activated(2);
    EXPECT_EQ(child<QSlider>("Threshold")->value(), 10);
    EXPECT_EQ(box->itemText(0), QStringLiteral("10"));
    EXPECT_EQ(box->currentIndex(), 0);

    // Moving the slider by hand also rewrites item 0 and keeps it selected.
    child<QSlider>("Threshold")->setValue(41);
    EXPECT_EQ(box->itemText(0), QStringLiteral("41"));
    EXPECT_EQ(box->currentIndex(), 0);

    QTest::mouseClick(child<QWidget>("ButtonReset"), Qt::LeftButton);
    // Reset gives 35, not the 30 of the file.
    EXPECT_EQ(child<QSlider>("Threshold")->value(), 35);
}

} // namespace
