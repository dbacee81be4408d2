// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Settings.h"
#include "settings/ThresholdPresets.h"

#include "defines/ThreadCount.h"

#include "test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

namespace {

// settingsPath() is where Settings built on dir_ reads and writes, as the first test checks.
class SettingsTest : public ::testing::Test {
protected:
    QString settingsPath() const { return dir_.filePath("dorvane.ini"); }

    QTemporaryDir dir_;
};

} // namespace

// With no file, every getter returns its built-in default. numThreads follows defaultThreadCount()
// rather than a fixed number.
TEST_F(SettingsTest, AMissingFileGivesEveryDefault) {
    const Settings settings(dir_.path());
    EXPECT_EQ(settings.file().fileName(), settingsPath());

    EXPECT_EQ(settings.searchType(), 0);
    EXPECT_EQ(settings.threshold(), 35);
    EXPECT_FALSE(settings.autoNullDelete());
    EXPECT_TRUE(settings.listRecurse());
    EXPECT_TRUE(settings.listAutoload());
    EXPECT_TRUE(settings.cacheMC());
    EXPECT_TRUE(settings.cacheNM());
    EXPECT_FALSE(settings.lowPriority());
    EXPECT_FALSE(settings.deleteBroken());
    EXPECT_EQ(settings.listAutoloadList(), QStringList());
    EXPECT_EQ(settings.saoOrder(), QList<int>());
    EXPECT_EQ(settings.allowedTypes(),
              (QStringList{"jpeg", "gif", "png", "bmp", "tiff", "psd", "psp", "mng", "avi", "mpeg",
                           "wmv", "flv", "mkv", "webp", "heif", "jxl", "mov"}));
    EXPECT_EQ(settings.language(), QString());

    EXPECT_EQ(settings.saoLevel(), 6);
    EXPECT_FALSE(settings.noBin());
    EXPECT_EQ(settings.alternateImgApp(), QString());
    EXPECT_EQ(settings.numThreads(), defaultThreadCount());
    EXPECT_EQ(settings.chooseFrom(), (QStringList{"5", "10", "15", "25", "35", "45", "57", "75"}));
    EXPECT_EQ(settings.updateStamp(), 0);
    EXPECT_EQ(settings.homepage(), QString());
    EXPECT_FALSE(settings.helpInstalled());

    // Building Settings only reads and creates nothing. The file appears only on save().
    EXPECT_FALSE(QFile::exists(settingsPath())); // reading creates nothing
}

// The file starts with a byte order mark and a comment, uses CRLF line ends, upper-case section
// and key names and spaces around "=". All of these must still read.
TEST_F(SettingsTest, ReadsAHandWrittenFile) {
    writeBytes(settingsPath(),
               "\xEF\xBB\xBF; edited by hand\r\n"
               "[CONFIG]\r\n"
               "SearchType = 3\r\n"
               "threshold=57\r\n"
               "autonulldelete=1\r\n"
               "listrecurse=0\r\n"
               "listautoload=0\r\n"
               "cachemc=0\r\n"
               "cachenm=no\r\n" // no number: the default
               "lowpriority=2\r\n"
               "deletebroken=-1\r\n"
               "listautoloadlist=\"/pics/My Photos\", /tmp,\"/a,b\"  \"/say \"\"hi\"\"\","
               "/bilder/Müller,,\"/写真/夏 休み\"\r\n"
               "saoorder=3, 1,2\r\n"
               "allowedtypes=JPEG, Png webp\r\n"
               "language=Français\r\n"
               "[tweaks]\r\n"
               "saolevel=4\r\n"
               "nobin=1\r\n"
               "alternateimgapp=/usr/bin/gimp\r\n"
               "numthreads=3\r\n"
               "choosefrom=10, 5,5\r\n"
               "[confupdt]\r\n"
               "update.ini=1700000000\r\n"
               "[web]\r\n"
               "homepage=https://example.org/dorvane\r\n"
               "[help]\r\n"
               "installed=1\r\n");
    const Settings settings(dir_.path());

    EXPECT_EQ(settings.searchType(), 3);
    EXPECT_EQ(settings.threshold(), 57);
    EXPECT_TRUE(settings.autoNullDelete());
    EXPECT_FALSE(settings.listRecurse());
    EXPECT_FALSE(settings.listAutoload());
    EXPECT_FALSE(settings.cacheMC());
    EXPECT_TRUE(settings.cacheNM());
    EXPECT_TRUE(settings.lowPriority());
    EXPECT_TRUE(settings.deleteBroken());
    EXPECT_EQ(settings.listAutoloadList(),
              (QStringList{"/pics/My Photos", "/tmp", "/a,b", "/say \"hi\"", "/bilder/Müller",
                           "/写真/夏 休み"}));
    EXPECT_EQ(settings.saoOrder(), (QList<int>{3, 1, 2}));
    EXPECT_EQ(settings.allowedTypes(), (QStringList{"jpeg", "png", "webp"}));
    EXPECT_EQ(settings.language(), "Français");
    EXPECT_EQ(settings.saoLevel(), 4);
    EXPECT_TRUE(settings.noBin());
    EXPECT_EQ(settings.alternateImgApp(), "/usr/bin/gimp");
    EXPECT_EQ(settings.numThreads(), 3);
    // choosefrom stays text, keeping order and duplicates. Sorting and removing duplicates happen
    // only in thresholdPresets.
    EXPECT_EQ(settings.chooseFrom(), (QStringList{"10", "5", "5"}));
    EXPECT_EQ(settings.updateStamp(), 1700000000);
    EXPECT_EQ(settings.homepage(), "https://example.org/dorvane");
    EXPECT_TRUE(settings.helpInstalled());
}

// threshold is clamped to 0..100: 150 gives 100 and -5 gives 0. numthreads below 1 falls back to
// defaultThreadCount(). A saoorder with any empty or non-number entry is dropped whole, unlike
// listautoloadlist, which only skips empty entries.
TEST_F(SettingsTest, OutOfRangeValuesReadSafely) {
    struct Case {
        QByteArray lines;
        int threshold;
        int numThreads;
        QList<int> saoOrder;
    };
    const Case cases[] = {
        {"[config]\nthreshold=150\n", 100, defaultThreadCount(), {}},
        {"[config]\nthreshold=-5\n", 0, defaultThreadCount(), {}},
        {"[tweaks]\nnumthreads=0\n", 35, defaultThreadCount(), {}},
        {"[tweaks]\nnumthreads=-4\n", 35, defaultThreadCount(), {}},
        {"[config]\nsaoorder=1,x,2\n", 35, defaultThreadCount(), {}},
        {"[config]\nsaoorder=1,,2\n", 35, defaultThreadCount(), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines.toStdString());
        // writeBytes truncates, so each case reads only its own lines.
        writeBytes(settingsPath(), c.lines);
        const Settings settings(dir_.path());
        EXPECT_EQ(settings.threshold(), c.threshold);
        EXPECT_EQ(settings.numThreads(), c.numThreads);
        EXPECT_EQ(settings.saoOrder(), c.saoOrder);
    }
}

// A value outside the ranges the reader enforces, searchType -1, survives a round trip. The stamp
// 4102444800 is beyond 32-bit int, so the stamp round-trips as a 64-bit value.
TEST_F(SettingsTest, WhatTheProgramWritesReadsBack) {
    Settings settings(dir_.path());
    settings.setSearchType(-1);
    settings.setThreshold(12);
    settings.setAutoNullDelete(true);
    settings.setListRecurse(false);
    settings.setListAutoload(false);
    settings.setCacheMC(false);
    settings.setCacheNM(false);
    settings.setLowPriority(true);
    settings.setDeleteBroken(true);
    settings.setListAutoloadList(
        {"/pics/My Photos", "/a,b", "/say \"hi\"", "/bilder/Müller", "/two\nlines", "/nbsp\u00A0"});
    settings.setSaoOrder({2, 0, 1});
    settings.setAllowedTypes({"jpeg", "png"});
    settings.setLanguage("Deutsch");
    settings.setUpdateStamp(4102444800);
    settings.save();

    const Settings again(dir_.path());
    EXPECT_EQ(again.searchType(), -1);
    EXPECT_EQ(again.threshold(), 12);
    EXPECT_TRUE(again.autoNullDelete());
    EXPECT_FALSE(again.listRecurse());
    EXPECT_FALSE(again.listAutoload());
    EXPECT_FALSE(again.cacheMC());
    EXPECT_FALSE(again.cacheNM());
    EXPECT_TRUE(again.lowPriority());
    EXPECT_TRUE(again.deleteBroken());
    // A folder name with a line break cannot be stored and is left out.
    EXPECT_EQ(again.listAutoloadList(), (QStringList{"/pics/My Photos", "/a,b", "/say \"hi\"",
                                                     "/bilder/Müller", "/nbsp\u00A0"}));
    EXPECT_EQ(again.saoOrder(), (QList<int>{2, 0, 1}));
    EXPECT_EQ(again.allowedTypes(), (QStringList{"jpeg", "png"}));
    EXPECT_EQ(again.language(), "Deutsch");
    EXPECT_EQ(again.updateStamp(), 4102444800);

    // On disk, an entry is quoted only when it holds a space, a comma or a quote, and quotes
    // inside are doubled. A no-break space does not cause quoting. Flags are written as 1 and 0,
    // and lines end with a bare LF.
    const QByteArray text = readBytes(settingsPath());
    EXPECT_TRUE(text.contains("\nlistautoloadlist=\"/pics/My Photos\",\"/a,b\","
                              "\"/say \"\"hi\"\"\",/bilder/Müller,/nbsp\u00A0\n"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("\nautonulldelete=1\n"));
    EXPECT_TRUE(text.contains("\ncachemc=0\n"));
}

// Presets are the integers in chooseFrom plus 0 and autoDeleteLimit - 1, sorted as numbers,
// without duplicates. With limit 6 the added 5 merges with an existing 5. With limit 20 it adds
// 19. "05", "5" and "+5" all give 5.
TEST(ThresholdPresets, SortedValuesWithZeroAndTheLimit) {
    struct Case {
        QStringList chooseFrom;
        int autoDeleteLimit;
        QList<int> presets;
    };
    const Case cases[] = {
        {{"10", "5", "5"}, 6, {0, 5, 10}},
        {{"5", "10", "15", "25", "35", "45", "57", "75"}, 6, {0, 5, 10, 15, 25, 35, 45, 57, 75}},
        {{"10", "5"}, 20, {0, 5, 10, 19}},
        {{"05", "5", "+5"}, 1, {0, 5}},
        {{"8", "2", "100"}, 6, {0, 2, 5, 8, 100}}, // numbers, not text: 100 comes last
        {{"ten", "", "7.5", "9"}, 6, {0, 5, 9}},   // what is no integer is left out
        {{}, 0, {-1, 0}},
        {{}, std::numeric_limits<int>::min(), {std::numeric_limits<int>::min(), 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chooseFrom.join(',').toStdString());
        EXPECT_EQ(thresholdPresets(c.chooseFrom, c.autoDeleteLimit), c.presets);
    }
}
