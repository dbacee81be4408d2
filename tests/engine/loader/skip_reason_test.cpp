// SPDX-License-Identifier: GPL-3.0-or-later
// Every file the loader cannot analyse is left out with exactly one reason,
// worked out from the file and the loader's answer.
#include "loader_support.h"

#include "model/SkipReason.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A GIF of a few bytes whose screen and only frame claim 65535 x 65535.
QByteArray gifBomb() {
    // The lengths are given explicitly because the bytes contain zeros, which would otherwise end
    // the literal.
    QByteArray gif("GIF89a\xff\xff\xff\xff\x00\x00\x00", 13);
    gif += QByteArray(",\x00\x00\x00\x00\xff\xff\xff\xff\x00\x02\x02\x44\x01\x00;", 16);
    return gif;
}

class SkipReasons : public LoaderFixture {
protected:
    // The reasons of the skipped messages handled so far.
    std::vector<SkippedItem> skipped() {
        // Messages posted by the worker are delivered first, so the receiver holds all of them.
        QCoreApplication::sendPostedEvents();
        return receiver.skippedItems();
    }
};

// Four failures, each of which must give exactly one skipped item for its path with the expected
// reason. A garbage .jpg is Broken, the GIF bomb is TooLarge, a garbage .mp4 passed to the real
// media loader is VideoFailure, and a file never made is Vanished.
TEST_F(SkipReasons, EachFailureHasItsOneReason) {
    struct Case {
        const char* name;
        QByteArray content; // empty: the file is not made
        SkipReason reason;
    };
    const Case cases[] = {
        {"broken.jpg", QByteArray(4096, '\x5a'), SkipReason::Broken},
        {"bomb.gif", gifBomb(), SkipReason::TooLarge},
        {"clip.mp4", QByteArray(4096, '\x33'), SkipReason::VideoFailure},
        {"gone.jpg", QByteArray(), SkipReason::Vanished},
    };
    manager.setMediaLoaderProgram(QStringLiteral(DORVANE_FRAMEFETCH));
    for (const Case& c : cases) {
        receiver.clear();
        const QString file = path(QString::fromUtf8(c.name));
        // An empty content is how "gone.jpg" stays uncreated.
        if (!c.content.isEmpty()) {
            ASSERT_TRUE(writeBytes(file, c.content));
        }
        TMatrix entry = entryOf(file);
        EXPECT_FALSE(load(entry)) << c.name;
        const std::vector<SkippedItem> items = skipped();
        ASSERT_EQ(items.size(), 1u) << c.name;
        EXPECT_EQ(items[0].path, file) << c.name;
        EXPECT_EQ(skipReasonKey(items[0].reason), skipReasonKey(c.reason)) << c.name;
    }
}

TEST_F(SkipReasons, AFileThatMayNotBeReadIsUnreadableNotBroken) {
    // Root ignores permission bits, so a mode of 0 would not stop the read.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    const QString file = path(QStringLiteral("closed.jpg"));
    ASSERT_TRUE(writePicture(file, 1));
    // Mode 0 removes every permission, so the file exists but cannot be opened.
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0), 0);
    TMatrix entry = entryOf(file);
    EXPECT_FALSE(load(entry));
    const std::vector<SkippedItem> items = skipped();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].reason, SkipReason::Unreadable);
    EXPECT_EQ(brokenFiles(), QStringList()) << "never offered for deletion";
}

// A 600 ms decode delay outlasts the 100 ms time-out. The reason must be TimeOut, and the line
// shown for it must match the format checked below.
TEST_F(SkipReasons, ADecoderThatOutlastsTheTimeOutIsATimeOut) {
    const QString file = path(QStringLiteral("slow.jpg"));
    ASSERT_TRUE(writePicture(file, 2));
    GFL::LoaderManager::Timing timing;
    timing.loaderTimeOutMs = 100;
    timing.decodeDelayMs = 600;
    manager.setTiming(timing);
    TMatrix entry = entryOf(file);
    EXPECT_FALSE(load(entry));
    const std::vector<SkippedItem> items = skipped();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].reason, SkipReason::TimeOut);
    EXPECT_EQ(skippedLine(items[0]), QStringLiteral("skipped (time-out): ") + file);
}

// The counterpart: a picture that loads gives no skipped message at all.
TEST_F(SkipReasons, AGoodPictureIsNotSkipped) {
    const QString file = path(QStringLiteral("good.jpg"));
    ASSERT_TRUE(writePicture(file, 3));
    TMatrix entry = entryOf(file);
    EXPECT_TRUE(load(entry));
    EXPECT_TRUE(skipped().empty());
}

} // namespace
