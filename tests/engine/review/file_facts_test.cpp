// SPDX-License-Identifier: GPL-3.0-or-later
#include "review/FileFacts.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

using namespace Reviewing;

namespace {

// A null hash leaves hashText empty and hashState at its default; a given hash is marked Done.
FileFacts facts(std::uint64_t size, std::int32_t width, std::int32_t height, std::int64_t modified,
                const char* type, const char* hash) {
    FileFacts f;
    f.fileSize = size;
    f.width = width;
    f.height = height;
    f.modified = modified;
    f.typeText = QString::fromLatin1(type);
    if (hash != nullptr) {
        f.hashText = QString::fromLatin1(hash);
        f.hashState = HashState::Done;
    }
    return f;
}

constexpr auto N = FactColour::Normal;
constexpr auto E = FactColour::Equal;
constexpr auto L = FactColour::Larger;

void expectColours(SideColours actual, FactColour first, FactColour candidate) {
    EXPECT_EQ(actual.first, first);
    EXPECT_EQ(actual.candidate, candidate);
}

} // namespace

// compareFacts colours each fact per side. Both sides are Equal when the values match; the side
// with the greater size, pixel count or time is Larger, and the other side is Normal. Type and
// hash only match or not, compared without case.
TEST(FileFacts, ColoursMarkEqualRedAndLargerOrNewerGreen) {
    const FileFacts a = facts(100, 10, 10, 5, "JPEG", "0000ABCD");
    {
        SCOPED_TRACE("all equal, type and hash in other case");
        const FactColours c = compareFacts(a, facts(100, 10, 10, 5, "jpeg", "0000abcd"));
        expectColours(c.fileSize, E, E);
        expectColours(c.dimensions, E, E);
        expectColours(c.type, E, E);
        expectColours(c.hash, E, E);
        expectColours(c.modified, E, E);
    }
    {
        SCOPED_TRACE("candidate larger, more pixels, newer, other type and hash");
        // Dimensions go by pixel count: 5 x 30 = 150 beats 10 x 10 = 100, so the candidate is
        // Larger though it is narrower.
        const FactColours c = compareFacts(a, facts(200, 5, 30, 9, "PNG", "12345678"));
        expectColours(c.fileSize, N, L);
        expectColours(c.dimensions, N, L);
        expectColours(c.type, N, N);
        expectColours(c.hash, N, N);
        expectColours(c.modified, N, L);
    }
    {
        SCOPED_TRACE("first larger and newer");
        const FactColours c = compareFacts(a, facts(50, 3, 3, 1, "JPEG", nullptr));
        expectColours(c.fileSize, L, N);
        expectColours(c.dimensions, L, N);
        expectColours(c.modified, L, N);
        expectColours(c.hash, N, N); // not known yet: no claim
    }
    // The equal colour has full red and the larger colour has green at 128.
    EXPECT_EQ(EqualRgb.red, 255);
    EXPECT_EQ(LargerRgb.green, 128);
}

// A pair is Identical only when size, pixel count, type without case and a finished checksum all
// agree. The time never counts, and each row is checked both ways round.
TEST(FileFacts, IdenticalNeedsSizePixelsTypeAndChecksum) {
    const FileFacts a = facts(100, 10, 10, 5, "JPEG", "0000ABCD");
    FileFacts failed = facts(100, 10, 10, 5, "JPEG", nullptr);
    failed.hashState = HashState::Failed;
    struct Case {
        const char* name;
        FileFacts candidate;
        Identity expected;
    };
    // A known difference outweighs a missing checksum. Other size with checksum coming is
    // Different, equal facts with checksum coming stay Pending, and a failed checksum is
    // Different.
    const std::vector<Case> cases = {
        {"byte-identical, other time", facts(100, 10, 10, 99, "jpeg", "0000abcd"),
         Identity::Identical},
        {"other size", facts(101, 10, 10, 5, "JPEG", "0000ABCD"), Identity::Different},
        {"same pixel count, other shape", facts(100, 20, 5, 5, "JPEG", "0000ABCD"),
         Identity::Identical},
        {"other pixel count", facts(100, 10, 11, 5, "JPEG", "0000ABCD"), Identity::Different},
        {"other type", facts(100, 10, 10, 5, "PNG", "0000ABCD"), Identity::Different},
        {"other checksum", facts(100, 10, 10, 5, "JPEG", "0000ABCE"), Identity::Different},
        {"checksum coming", facts(100, 10, 10, 5, "JPEG", nullptr), Identity::Pending},
        {"checksum failed", failed, Identity::Different},
        {"other size, checksum coming", facts(7, 10, 10, 5, "JPEG", nullptr), Identity::Different},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(identity(a, c.candidate), c.expected);
        EXPECT_EQ(identity(c.candidate, a), c.expected);
    }
    // Two unreadable files are not copies of each other.
    EXPECT_EQ(identity(failed, failed), Identity::Different);
}

TEST(FileFacts, AttributesOfARealFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("five.bin"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("12345");
    file.close();
    // A fixed UTC time is written as the modification time, so the expected value can be worked
    // out exactly.
    const QDateTime when(QDate(2020, 1, 2), QTime(3, 4, 5), Qt::UTC);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    file.close();

    FileFacts f;
    ASSERT_TRUE(readAttributes(path, f));
    EXPECT_EQ(f.path, path);
    EXPECT_EQ(f.fileSize, 5u);
    // File time: 100 ns units since 1601-01-01 UTC.
    const std::int64_t since1601 = QDateTime(QDate(1601, 1, 1), QTime(0, 0), Qt::UTC).secsTo(when);
    // The seconds from 1601-01-01 to the set time, times 10 000 000 hundred-nanosecond units per
    // second.
    EXPECT_EQ(f.modified, since1601 * 10'000'000);

    FileFacts untouched;
    // A missing file makes readAttributes fail and leaves the facts at their defaults, with
    // fileSize 0.
    EXPECT_FALSE(readAttributes(dir.filePath(QStringLiteral("missing")), untouched));
    EXPECT_EQ(untouched.fileSize, 0u);
}

TEST(FileFacts, ImageInformationThroughTheCoreLibrary) {
    FileFacts f;
    // TEST_DATA_DIR names the folder of the sample images. The sample must give more than 8 pixels
    // each way and a type text.
    ASSERT_TRUE(readImageInformation(QStringLiteral(TEST_DATA_DIR "/photo-aqua.jpg"), f));
    EXPECT_GT(f.width, 8);
    EXPECT_GT(f.height, 8);
    EXPECT_FALSE(f.typeText.isEmpty());

    QTemporaryDir dir;
    const QString junk = dir.filePath(QStringLiteral("junk.jpg"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    file.close();
    FileFacts none;
    // Bytes that are no picture make it fail and leave width at 0.
    EXPECT_FALSE(readImageInformation(junk, none));
    EXPECT_EQ(none.width, 0);
}
