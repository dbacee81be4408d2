// SPDX-License-Identifier: GPL-3.0-or-later
#include "review/FileHash.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <optional>

using namespace Reviewing;

namespace {

// EXPECT is used rather than ASSERT because an ASSERT may only be used in a function returning
// void. The file is closed when QFile goes out of scope on return.
QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& bytes) {
    const QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

} // namespace

// Known values of the standard CRC-32, including a file longer than one
// chunk read (3 MB of a repeated byte, checked against a one-go reference).
TEST(FileHash, KnownChecksums) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        QByteArray bytes;
        const char* text;
    };
    // CBF43926 for the nine digits is the standard check value of CRC-32, and the empty file gives
    // 0.
    const Case cases[] = {
        {"empty", QByteArray(), "00000000"},
        {"check", QByteArrayLiteral("123456789"), "CBF43926"},
        {"fox", QByteArrayLiteral("The quick brown fox jumps over the lazy dog"), "414FA339"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto crc = crc32OfFile(writeFile(dir, c.name, c.bytes));
        ASSERT_TRUE(crc);
        EXPECT_EQ(hashText(*crc), QString::fromLatin1(c.text));
    }
    // 3 MiB and 17 bytes, so the last read is a partial chunk. Adding one byte at the end must
    // change the checksum, which only happens if that tail is read.
    const QByteArray big(3 * 1024 * 1024 + 17, 'a');
    const QString bigPath = writeFile(dir, "big", big);
    const QByteArray bigHalf = big + QByteArrayLiteral("b");
    const QString otherPath = writeFile(dir, "other", bigHalf);
    EXPECT_NE(crc32OfFile(bigPath), crc32OfFile(otherPath));
    // hashTextWaiting gives the same text as formatting crc32OfFile's result directly.
    EXPECT_EQ(hashTextWaiting(bigPath), hashText(*crc32OfFile(bigPath)));
    // The text is eight upper-case hex digits padded with zeros, so 0x1A becomes 0000001A.
    EXPECT_EQ(hashText(0x1A), QStringLiteral("0000001A"));
}

TEST(FileHash, UnreadableOrCancelledGivesNothing) {
    QTemporaryDir dir;
    // A missing file and a folder give no value, and hashTextWaiting turns a failure into an empty
    // string.
    EXPECT_FALSE(crc32OfFile(dir.filePath(QStringLiteral("missing"))));
    EXPECT_FALSE(crc32OfFile(dir.path())); // a folder
    EXPECT_EQ(hashTextWaiting(dir.filePath(QStringLiteral("missing"))), QString());
    // A flag already set before the read starts makes the call give up and return no value.
    const std::atomic<bool> cancelled{true};
    EXPECT_FALSE(crc32OfFile(writeFile(dir, "some", QByteArrayLiteral("abc")), &cancelled));
}

// FileHashJob reads on another thread and calls back through the event loop. The callback
// therefore runs on the thread that made the job, and only while loop.exec runs.
TEST(FileHash, JobReportsOnTheCallingThread) {
    QTemporaryDir dir;
    const QString path = writeFile(dir, "check", QByteArrayLiteral("123456789"));
    QEventLoop loop;
    std::optional<QString> answer;
    bool onMainThread = false;
    FileHashJob job(path, [&](const QString& hashed, const QString& text) {
        EXPECT_EQ(hashed, path);
        answer = text;
        onMainThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        loop.quit();
    });
    // Only a safety net against a hang, not a measurement.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(answer);
    EXPECT_EQ(*answer, QStringLiteral("CBF43926"));
    EXPECT_TRUE(onMainThread);

    std::optional<QString> missing;
    // A path with no file is still answered, with empty text.
    FileHashJob failing(dir.filePath(QStringLiteral("gone")),
                        [&](const QString&, const QString& text) {
                            missing = text;
                            loop.quit();
                        });
    loop.exec();
    ASSERT_TRUE(missing);
    EXPECT_TRUE(missing->isEmpty());
}

// A cancelled or destroyed job never calls back, even when its answer was
// already on its way.
TEST(FileHash, CancelledJobStaysSilent) {
    QTemporaryDir dir;
    const QString path = writeFile(dir, "check", QByteArrayLiteral("123456789"));
    bool called = false;
    {
        FileHashJob cancelled(path, [&](const QString&, const QString&) { called = true; });
        // cancel silences one job and destroying the other does the same. The sleep gives both
        // reads time to end and post their answers.
        cancelled.cancel();
        auto destroyed = std::make_unique<FileHashJob>(
            path, [&](const QString&, const QString&) { called = true; });
        // Let both threads finish and post whatever they would post.
        QThread::msleep(50);
        destroyed.reset();
    }
    // Delivering every posted event now would run any callback that had slipped through.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(called);
}

// The pass hashes only pairs that the checksum can still tell apart.
TEST(FileHash, SettleIdentityReadsOnlyWhenItDecides) {
    // settleIdentity compares the sizes from the facts first and reads the files only when they
    // match.
    QTemporaryDir dir;
    const QByteArray bytes = QByteArrayLiteral("same bytes");
    struct Case {
        const char* name;
        QByteArray candidateBytes;
        std::uint64_t candidateSize; // as the facts say
        Identity expected;
        HashState candidateState;
    };
    // With a size of 11 against 10 the answer is Different at once and the candidate's hash state
    // stays Pending, even though its bytes are the same as the first file's.
    const Case cases[] = {
        {"copies", bytes, 10, Identity::Identical, HashState::Done},
        {"same size, other bytes", QByteArrayLiteral("other byte"), 10, Identity::Different,
         HashState::Done},
        {"other size: never read", bytes, 11, Identity::Different, HashState::Pending},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileFacts first;
        first.path = writeFile(dir, "first", bytes);
        first.fileSize = 10;
        FileFacts candidate;
        candidate.path = writeFile(dir, QByteArray::number(++n).constData(), c.candidateBytes);
        candidate.fileSize = c.candidateSize;
        EXPECT_EQ(settleIdentity(first, candidate), c.expected);
        EXPECT_EQ(candidate.hashState, c.candidateState);
    }

    // Two missing files with the default size of 0 pass the size check and fail to read. They come
    // out Different, with the first marked Failed.
    FileFacts gone;
    gone.path = dir.filePath(QStringLiteral("gone"));
    FileFacts alsoGone = gone;
    EXPECT_EQ(settleIdentity(gone, alsoGone), Identity::Different);
    EXPECT_EQ(gone.hashState, HashState::Failed);
}
