// SPDX-License-Identifier: GPL-3.0-or-later
// The icon list's index contract: one index per extension, one per file for
// files with their own icons, a new one for every folder.
#include "components/IconManagement.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(IconManagement, CacheKeys) {
    // The key is the lower-cased last suffix with its dot (".tar.GZ" gives ".gz"), or the whole
    // name for a dot file. No extension, a trailing dot, a folder or an empty path gives an empty
    // key. .exe, .ico and .dll files are keyed by their full path with the case kept.
    const struct {
        const char* path;
        bool isFolder;
        const char* key;
    } cases[] = {
        {"/p/a.jpg", false, ".jpg"},
        {"/p/B.JPG", false, ".jpg"},
        {"/p/archive.tar.GZ", false, ".gz"},
        {"/p/.bashrc", false, ".bashrc"},
        {"/p.d/readme", false, ""},
        {"/p/name.", false, ""},
        {"/p/a.jpg", true, ""},
        {"", false, ""},
        {"/p/Setup.EXE", false, "/p/Setup.EXE"},
        {"/p/app.ico", false, "/p/app.ico"},
        {"/p/lib.dll", false, "/p/lib.dll"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(TIconManagement::cacheKey(c.path, c.isFolder), QString(c.key));
    }
}

TEST(IconManagement, IndexContract) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString existing = dir.filePath("photo.jpg");
    {
        QFile file(existing);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    TIconManagement icons;
    // A path that does not exist still gets an index from its extension alone.
    const int jpg = icons.GetFileIconIndex("/nowhere/a.jpg", false);
    ASSERT_GE(jpg, 0);
    EXPECT_EQ(icons.GetFileIconIndex("/elsewhere/b.JPG", false), jpg);
    EXPECT_EQ(icons.GetFileIconIndex(existing, false), jpg) << "existing or not, one key";

    const int png = icons.GetFileIconIndex("/nowhere/a.png", false);
    EXPECT_GE(png, 0);
    EXPECT_NE(png, jpg);

    // Each .exe file is keyed by its own path, so two files get two indexes, and asking again for
    // the same file returns the cached one.
    const int exe1 = icons.GetFileIconIndex("/p/one.exe", false);
    const int exe2 = icons.GetFileIconIndex("/p/two.exe", false);
    EXPECT_GE(exe1, 0);
    EXPECT_NE(exe1, exe2);
    EXPECT_EQ(icons.GetFileIconIndex("/p/one.exe", false), exe1);

    // Folders have an empty key and are never cached, so even the same folder gets a new index on
    // every call.
    const int folder1 = icons.GetFileIconIndex(dir.path(), true);
    const int folder2 = icons.GetFileIconIndex(dir.path(), true);
    const int missingFolder = icons.GetFileIconIndex("/no/such/folder", true);
    EXPECT_GE(folder1, 0);
    EXPECT_NE(folder1, folder2) << "folders are never cached";
    EXPECT_NE(folder2, missingFolder);

    // A name without an extension also has an empty key, so each request adds a new entry.
    const int bare1 = icons.GetFileIconIndex("/p/README", false);
    EXPECT_NE(icons.GetFileIconIndex("/p/README", false), bare1);

    // jpg, png, two exe files, three folders, two bare names.
    EXPECT_EQ(icons.count(), 9);
    // The nine entries are jpg, png, two exe files, three folders and two README requests, and
    // every one has a pixmap.
    for (int i = 0; i < icons.count(); ++i) {
        EXPECT_FALSE(icons.pixmap(i).isNull()) << i;
    }
    // An index past either end gives a null icon rather than an entry.
    EXPECT_TRUE(icons.icon(icons.count()).isNull());
    EXPECT_TRUE(icons.icon(-1).isNull());
}

TEST(IconManagement, SizeChangeClearsTheList) {
    TIconManagement icons(TIconManagement::IconSize::Small);
    EXPECT_EQ(icons.pixelSize(), TIconManagement::systemSize(TIconManagement::IconSize::Small));
    // A fresh list hands out indexes from 0 in the order keys are first requested.
    ASSERT_EQ(icons.GetFileIconIndex("/p/a.jpg", false), 0);
    ASSERT_EQ(icons.GetFileIconIndex("/p/a.png", false), 1);

    // Changing the size clears both the list and the key cache. Custom uses the size given here.
    icons.setIconSize(TIconManagement::IconSize::Custom, QSize(20, 20));
    EXPECT_EQ(icons.count(), 0);
    EXPECT_EQ(icons.pixelSize(), QSize(20, 20));
    EXPECT_EQ(icons.GetFileIconIndex("/p/a.png", false), 0) << "the cache went with the list";
    // The device-independent size is compared, so a high-DPI pixmap still counts as 20 by 20
    // logical pixels.
    EXPECT_EQ(icons.pixmap(0).deviceIndependentSize().toSize(), QSize(20, 20));

    icons.setIconSize(TIconManagement::IconSize::ExtraLarge);
    // ExtraLarge maps to 48 by 48.
    EXPECT_EQ(icons.pixelSize(), QSize(48, 48));
}

} // namespace
