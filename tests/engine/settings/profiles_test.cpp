// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Profiles.h"

#include "settings/Settings.h"
#include "settings/SettingsError.h"

#include "test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh temporary directory as its data directory, so the settings file and every
// profile written there are removed when the fixture ends.
class ProfilesTest : public ::testing::Test {
protected:
    QString data() const { return dir_.path(); }
    QString inData(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
};

} // namespace

TEST_F(ProfilesTest, ASavedProfileIsAFileListedByItsName) {
    Settings settings(data());
    settings.setThreshold(80);
    settings.save();

    // The profile is written as "<name>.ini" beside the settings file in the data directory.
    Profiles::save(settings.file(), data(), "test");

    EXPECT_TRUE(QFileInfo(inData("test.ini")).isFile());
    EXPECT_EQ(IniFile(inData("test.ini")).readInteger(u"config", u"threshold", 0), 80);
    // The settings file in the same directory is not offered as a profile.
    EXPECT_EQ(Profiles::list(data()), QStringList{"test"}); // never "dorvane"
    // Saving a profile does not point the settings at the profile file, so later saves still go to
    // the settings file.
    EXPECT_EQ(settings.file().fileName(), Settings::pathIn(data()));
}

// Expected listing: only regular files ending in lowercase ".ini" that are not hidden, without the
// extension. x.txt, .hidden.ini, UPPER.INI, "ini" and the folder are left out, and so is
// dorvane.ini, but not Dorvane.ini. The order is natural and ignores case, so a9 comes before a10
// and b before Dorvane.
TEST_F(ProfilesTest, ListsIniFilesInNaturalOrder) {
    for (const char* name : {"dorvane.ini", "b.ini", "a10.ini", "A.ini", "a9.ini", "x.txt",
                             ".hidden.ini", "UPPER.INI", "ini", "my profile.ini", "Dorvane.ini"}) {
        writeBytes(inData(name), "[config]\n");
    }
    ASSERT_TRUE(QDir(data()).mkdir("folder.ini"));

    EXPECT_EQ(Profiles::list(data()),
              (QStringList{"A", "a9", "a10", "b", "Dorvane", "my profile"}));
    // A data directory that does not exist lists as empty rather than failing.
    EXPECT_EQ(Profiles::list(inData("missing")), QStringList());
}

// Load copies the profile's values into the in-memory settings but leaves the settings file path
// alone, so the next save writes the profile's values into the settings file while high.ini keeps
// them too.
TEST_F(ProfilesTest, ALoadedProfileIsWhatTheNextSaveWrites) {
    Settings settings(data());
    settings.setThreshold(80);
    settings.setListAutoloadList({"/pics/High"});
    // No settings.save() before this: the profile gets the in-memory values, threshold 80 and
    // /pics/High.
    Profiles::save(settings.file(), data(), "high");
    settings.setThreshold(20);
    settings.setListAutoloadList({"/pics/Low"});
    // The settings file on disk now holds 20 and /pics/Low, so the checks below show the load
    // replaced them.
    settings.save();

    ASSERT_TRUE(Profiles::load(settings.file(), data(), "high"));
    EXPECT_EQ(settings.threshold(), 80);
    EXPECT_EQ(settings.file().fileName(), Settings::pathIn(data()));

    settings.save(); // as when the program closes
    const Settings written(data());
    EXPECT_EQ(written.threshold(), 80);
    EXPECT_EQ(written.listAutoloadList(), QStringList{"/pics/High"});
    EXPECT_EQ(IniFile(inData("high.ini")).readInteger(u"config", u"threshold", 0), 80);
}

// A missing profile and a directory named like one both make load return false instead of
// throwing, and leave the settings untouched.
TEST_F(ProfilesTest, AProfileThatIsGoneOrAFolderIsIgnored) {
    Settings settings(data());
    settings.setThreshold(20);
    ASSERT_TRUE(QDir(data()).mkdir("folder.ini"));

    EXPECT_FALSE(Profiles::load(settings.file(), data(), "gone"));
    EXPECT_FALSE(Profiles::load(settings.file(), data(), "folder"));
    EXPECT_EQ(settings.threshold(), 20);
}

// Refused names: empty, any with a slash, ".", "..", a leading dot, an embedded NUL, and the
// settings file's own name. checkName, save and load each throw ESettings for every one.
TEST_F(ProfilesTest, NamesOutsideTheDataDirectoryAreRefused) {
    const QString refused[] = {
        "",          "a/b",  "/etc/passwd",
        "../escape", "..",   ".",
        ".hidden",   "sub/", QString::fromLatin1("nul\0x", 5),
        "dorvane",
    };
    Settings settings(data());
    settings.setThreshold(20);
    for (const QString& name : refused) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_THROW(Profiles::checkName(name), ESettings);
        EXPECT_THROW(Profiles::save(settings.file(), data(), name), ESettings);
        EXPECT_THROW(Profiles::load(settings.file(), data(), name), ESettings);
    }
    // The refused saves left no file at all in the data directory.
    EXPECT_EQ(entriesOf(data()), QStringList());
    EXPECT_EQ(settings.threshold(), 20);

    // The error message has to name the refused input so the person can see what was wrong.
    try {
        Profiles::checkName("a/b");
        ADD_FAILURE() << "no error";
    } catch (const ESettings& error) {
        EXPECT_TRUE(error.message().contains("a/b")) << error.what();
    }
}

// Spaces, padding, non-ASCII text, inner dots, a trailing ".ini", a backslash and a name that
// matches the settings file's name only up to case are all accepted. Each profile stores its own
// index as the threshold, so every load can be checked against it.
TEST_F(ProfilesTest, AnyOtherNameIsAProfile) {
    Settings settings(data());
    const QStringList names = {"my profile", " padded ", "Ünïcödé 写真", "a..b",
                               "x.ini",      "dorvane2", "back\\slash",  "Dorvane"};
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        settings.setThreshold(i);
        ASSERT_NO_THROW(Profiles::save(settings.file(), data(), names[i]));
    }
    QStringList listed = Profiles::list(data());
    QStringList expected = names;
    // list() uses natural order, so both sides are sorted plainly and only the set of names is
    // compared.
    listed.sort();
    expected.sort();
    EXPECT_EQ(listed, expected);
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        ASSERT_TRUE(Profiles::load(settings.file(), data(), names[i]));
        EXPECT_EQ(settings.threshold(), i);
    }
}

// A directory named blocked.ini stands where the profile would go, so save throws. The settings
// still point at the settings file, and a later save writes 60 there.
TEST_F(ProfilesTest, AFailedProfileSaveLeavesTheSettingsFileInCharge) {
    ASSERT_TRUE(QDir(data()).mkdir("blocked.ini"));
    Settings settings(data());
    settings.setThreshold(60);

    EXPECT_THROW(Profiles::save(settings.file(), data(), "blocked"), ESettings);

    EXPECT_EQ(settings.file().fileName(), Settings::pathIn(data()));
    settings.save();
    EXPECT_EQ(Settings(data()).threshold(), 60);
}

// The profile is made write-only, so load must throw an ESettings whose message holds the
// profile's full path, and the in-memory threshold must stay 20.
TEST_F(ProfilesTest, AnUnreadableProfileKeepsTheCurrentSettings) {
    if (runningAsRoot()) {
        GTEST_SKIP() << "permissions do not stop root";
    }
    writeBytes(inData("locked.ini"), "[config]\nthreshold=80\n");
    ASSERT_TRUE(QFile::setPermissions(inData("locked.ini"), QFile::WriteOwner));
    Settings settings(data());
    settings.setThreshold(20);

    try {
        Profiles::load(settings.file(), data(), "locked");
        ADD_FAILURE() << "no error";
    } catch (const ESettings& error) {
        EXPECT_TRUE(error.message().contains(inData("locked.ini"))) << error.what();
    }
    EXPECT_EQ(settings.threshold(), 20);
}
