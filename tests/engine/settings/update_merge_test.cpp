// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/UpdateMerge.h"

#include "settings/Settings.h"

#include "test_support.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A data directory with the settings and a program folder with the update.
class UpdateMergeTest : public ::testing::Test {
protected:
    // The data and program folders are created under the temporary root. A failed ASSERT here
    // stops the test before its body runs.
    void SetUp() override {
        ASSERT_TRUE(QDir().mkdir(dataDir()));
        ASSERT_TRUE(QDir().mkdir(programDir()));
    }

    QString dataDir() const { return root_.filePath("data"); }
    QString programDir() const { return root_.filePath("program"); }
    QString updatePath() const { return UpdateMerge::pathIn(programDir()); }
    QString settingsPath() const { return Settings::pathIn(dataDir()); }

    // Writes the update file and dates it `secondsSince1970`.
    void writeUpdate(const QByteArray& bytes, std::int64_t secondsSince1970) {
        writeBytes(updatePath(), bytes);
        setModified(secondsSince1970);
    }

    // merge() compares this modification time with the stamp stored in the settings, so the tests
    // set it explicitly.
    void setModified(std::int64_t secondsSince1970) {
        QFile file(updatePath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(secondsSince1970),
                                     QFileDevice::FileModificationTime));
    }

    QTemporaryDir root_;
};

constexpr std::int64_t January2020 = 1577836800;

} // namespace

// Values that differ, compared with case, are copied, and new keys and sections are added. The
// settings file itself is saved, and the stamp is at least the update's date.
TEST_F(UpdateMergeTest, AChangingMergeCopiesTheValuesAndStampsThem) {
    writeBytes(settingsPath(), "[config]\nthreshold=35\nlanguage=English\n[tweaks]\nsaolevel=6\n");
    writeUpdate("[config]\nthreshold=50\nLanguage=english\n[tweaks]\nsaolevel=6\nnobin=1\n"
                "[web]\nhomepage=https://example.org\n",
                January2020);
    Settings settings(dataDir());

    EXPECT_TRUE(UpdateMerge::merge(settings, updatePath()));

    const Settings written(dataDir()); // the merge wrote the file
    EXPECT_EQ(written.threshold(), 50);
    EXPECT_EQ(written.language(), "english"); // values compare with case
    EXPECT_TRUE(written.noBin());
    EXPECT_EQ(written.homepage(), "https://example.org");
    EXPECT_GE(written.updateStamp(), January2020);
    // The existing key "language" keeps its place and spelling, even though the update spells it
    // "Language".
    EXPECT_EQ(written.file().keys(u"config"), (QStringList{"threshold", "language"}));
}

// With no value differing, merge returns false but still writes the stamp. An empty homepage
// counts as absent, so no key is added.
TEST_F(UpdateMergeTest, AMergeThatChangesNothingStillStamps) {
    writeBytes(settingsPath(), "[config]\nthreshold=50\n");
    writeUpdate("[config]\nthreshold=50\n[web]\nhomepage=\n", January2020);
    Settings settings(dataDir());

    EXPECT_FALSE(UpdateMerge::merge(settings, updatePath()));

    const Settings written(dataDir());
    EXPECT_GE(written.updateStamp(), January2020);
    EXPECT_FALSE(written.file().hasKey(u"web", u"homepage")); // empty equals missing
}

// Only an update dated strictly after the stamp is merged. Same file: false. Date stamp - 100:
// false. Date equal to the stamp: false. Date stamp + 1: merged, giving threshold 70.
TEST_F(UpdateMergeTest, AFileNotNewerThanTheStampIsNotMergedAgain) {
    writeUpdate("[config]\nthreshold=50\n", January2020);
    Settings settings(dataDir());
    ASSERT_TRUE(UpdateMerge::merge(settings, updatePath()));
    const std::int64_t stamp = settings.updateStamp();

    // The person changes the value; the same file again, and an older copy
    // with other values, leave it alone.
    settings.setThreshold(20);
    EXPECT_FALSE(UpdateMerge::merge(settings, updatePath()));
    writeUpdate("[config]\nthreshold=70\n", stamp - 100);
    EXPECT_FALSE(UpdateMerge::merge(settings, updatePath()));
    setModified(stamp);
    EXPECT_FALSE(UpdateMerge::merge(settings, updatePath()));
    EXPECT_EQ(settings.threshold(), 20);

    // A newer file is merged.
    setModified(stamp + 1);
    EXPECT_TRUE(UpdateMerge::merge(settings, updatePath()));
    EXPECT_EQ(settings.threshold(), 70);
}

// Dated years ahead of the clock, the update is merged once. The stamp it records keeps that same
// file from overriding the person's later change.
TEST_F(UpdateMergeTest, AFileDatedInTheFutureIsMergedOnce) {
    const std::int64_t future = QDateTime::currentSecsSinceEpoch() + 10 * 365 * 24 * 3600;
    writeUpdate("[config]\nthreshold=50\n", future);
    Settings settings(dataDir());
    ASSERT_TRUE(UpdateMerge::merge(settings, updatePath()));

    settings.setThreshold(20);
    EXPECT_FALSE(UpdateMerge::merge(settings, updatePath()));
    EXPECT_EQ(settings.threshold(), 20);
}

// A missing update, and a directory at its path, both return false. They leave the stamp at 0 and
// create no settings file.
TEST_F(UpdateMergeTest, NoUpdateFileChangesNothing) {
    Settings settings(dataDir());
    EXPECT_FALSE(UpdateMerge::merge(settings, updatePath()));
    ASSERT_TRUE(QDir().mkdir(updatePath()));
    EXPECT_FALSE(UpdateMerge::merge(settings, updatePath()));

    EXPECT_EQ(settings.updateStamp(), 0);
    EXPECT_FALSE(QFile::exists(settingsPath()));
}

// An unreadable update returns false without stamping, so the same file still merges once it
// becomes readable.
TEST_F(UpdateMergeTest, AnUnreadableUpdateIsLeftForLater) {
    if (runningAsRoot()) {
        GTEST_SKIP() << "permissions do not stop root";
    }
    writeUpdate("[config]\nthreshold=50\n", January2020);
    ASSERT_TRUE(QFile::setPermissions(updatePath(), QFile::WriteOwner));
    Settings settings(dataDir());
    EXPECT_FALSE(UpdateMerge::merge(settings, updatePath()));
    EXPECT_EQ(settings.updateStamp(), 0);

    ASSERT_TRUE(QFile::setPermissions(updatePath(), QFile::ReadOwner | QFile::WriteOwner));
    EXPECT_TRUE(UpdateMerge::merge(settings, updatePath()));
    EXPECT_EQ(settings.threshold(), 50);
}
