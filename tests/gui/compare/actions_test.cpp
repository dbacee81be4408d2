// SPDX-License-Identifier: GPL-3.0-or-later
// Deleting and overwriting from the compare window on real files, with a
// trash of the test's own: what goes where, what is marked and counted, and
// that a failure marks nothing and says so.
#include "compare/TFormCompareImages.h"
#include "compare_support.h"

#include <QTest>

#include <cerrno>
#include <unistd.h>

namespace {

// Fixture that can make deleting and overwriting fail on demand, so the failure paths run without
// changing file permissions.
class CompareActions : public CompareFolder {
protected:
    // The system calls with a trash and a rename that refuse everything.
    static FileOps::Syscalls refusing() {
        // Starts from the real calls, so every member other than the two replaced below behaves as
        // it does in normal use.
        FileOps::Syscalls calls = FileOps::Syscalls::system();
        // The trash answers false and fills the error text; the failure tests check how the window
        // reacts to this.
        calls.moveToTrash = [](const QString&, QString*, QString* errorText) {
            *errorText = QStringLiteral("refused by the test");
            return false;
        };
        // rename fails the way the POSIX call does, returning -1 with errno set to EACCES, so any
        // overwrite that renames fails.
        calls.rename = [](const char*, const char*) {
            errno = EACCES;
            return -1;
        };
        return calls;
    }
};

TEST_F(CompareActions, DeletingTheCandidatePutsExactlyThatFileInTheTrash) {
    TMatrix& first = picture("photo-aqua.jpg", "a.jpg");
    TMatrix& second = picture("photo-garden.jpg", "b.jpg");
    TMatrix& third = picture("photo-lady-bird.jpg", "c.jpg");
    TFormCompareImages window(host_, {}, first, {{&second, 2}, {&third, 5}});
    window.open();
    // When the window opens, it shows the first candidate given, index 0 (b.jpg), and the keys
    // below act on it.
    ASSERT_EQ(window.currentCandidate(), std::optional<std::size_t>(0));

    // Key 2 deletes the shown candidate. Only b.jpg reaches the trash and only its entry loses
    // validity. The log gets the full path, while the information panel gets just the file name.
    QTest::keyClick(&window, Qt::Key_2);
    EXPECT_EQ(trashed(), QStringList{"b.jpg"});
    EXPECT_FALSE(QFile::exists(second.path()));
    EXPECT_EQ(second.valid, 0);
    EXPECT_EQ(first.valid, 1);
    EXPECT_EQ(window.counts().deleted, 1);
    EXPECT_TRUE(host_.logged.contains("Deleted File \"" + second.path() + "\""));
    EXPECT_TRUE(host_.informed.contains("Deleted File \"b.jpg\""));
    // The review goes on with the next candidate.
    EXPECT_TRUE(window.isVisible());
    // Indices follow the order the candidates were given, so index 1 is c.jpg, now the only
    // candidate left.
    EXPECT_EQ(window.currentCandidate(), std::optional<std::size_t>(1));

    // The last one: nothing is left, so the group is over.
    QTest::keyClick(&window, Qt::Key_2, Qt::KeypadModifier);
    // The keypad's 2 does what the plain 2 does. With no candidate left, the review ends as
    // Closed.
    EXPECT_EQ(window.result(), ReviewResult::Closed);
    EXPECT_EQ(window.counts().deleted, 2);
    EXPECT_EQ(trashed().size(), 2);
    // Neither press of key 2 touches the first file.
    EXPECT_TRUE(QFile::exists(first.path()));
    EXPECT_TRUE(host_.errors.isEmpty());
}

// Key 1 deletes the first file and key 5 deletes both; either way the window closes.
TEST_F(CompareActions, DeletingTheFirstOrBothFiles) {
    struct Case {
        Qt::Key key;
        QStringList trash;
    };
    const Case cases[] = {
        {Qt::Key_1, {"a.jpg"}},
        {Qt::Key_5, {"a.jpg", "b.jpg"}},
    };
    // Each case makes its files anew, because the previous case has already deleted them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        TMatrix& first = picture("photo-aqua.jpg", "a.jpg");
        TMatrix& second = picture("photo-garden.jpg", "b.jpg");
        TFormCompareImages window(host_, {}, first, {{&second, 2}});
        window.open();
        QTest::keyClick(&window, c.key);
        QStringList trash = trashed();
        // The listing is sorted, so the check does not depend on the order in which the trash
        // lists its files.
        trash.sort();
        EXPECT_EQ(trash, c.trash);
        EXPECT_EQ(window.result(), ReviewResult::Closed);
        // The deleted count matches the files in the trash: 1 for key 1 and 2 for key 5.
        EXPECT_EQ(window.counts().deleted, c.trash.size());
        EXPECT_EQ(first.valid, 0);
        // The candidate stays valid only for key 1, which deletes the first file alone.
        EXPECT_EQ(second.valid, c.trash.size() == 2 ? 0 : 1);
        // Empty the folder and the trash for the next case.
        QDir(pics_).removeRecursively();
        // The trash is emptied so that the next case's trashed() sees only its own files.
        QDir(dataHome_ + "/Trash").removeRecursively();
        ASSERT_TRUE(QDir().mkpath(pics_));
    }
}

TEST_F(CompareActions, AFailedDeleteIsReportedAndMarksNothing) {
    struct Case {
        const char* what;
        Qt::Key key;
        bool refuse;   // the trash and rename refuse
        bool readOnly; // the folder is read-only
        bool missing;  // the candidate vanished
    };
    const Case cases[] = {
        {"candidate, trash refuses", Qt::Key_2, true, false, false},
        {"first file, trash refuses", Qt::Key_1, true, false, false},
        {"both, trash refuses", Qt::Key_5, true, false, false},
        {"candidate vanished", Qt::Key_2, false, false, true},
        {"candidate in a read-only folder", Qt::Key_2, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Root ignores permission bits, so the delete would succeed and the checks below would not
        // hold; that case is skipped.
        if (c.readOnly && ::geteuid() == 0) {
            continue; // permissions do not stop root
        }
        // The folder is cleared first, because QFile::copy in picture() does not replace a file
        // that is already there.
        QDir(pics_).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(pics_));
        TMatrix& first = picture("photo-aqua.jpg", "a.jpg");
        TMatrix& second = picture("photo-garden.jpg", "b.jpg");
        // The file disappears from disk while its entry still says valid = 1.
        if (c.missing) {
            ASSERT_TRUE(QFile::remove(second.path()));
        }
        if (c.readOnly) {
            // The owner may still list and enter the folder but not write to it, so no file in it
            // can be removed or renamed.
            ASSERT_TRUE(QFile::setPermissions(pics_, QFile::ReadOwner | QFile::ExeOwner));
        }
        CompareOptions options;
        if (c.refuse) {
            // Only the refusing cases swap in the failing calls; the others keep CompareOptions'
            // defaults.
            options.syscalls = refusing();
        }
        // A fresh host, so that errors and lines from earlier cases are not counted.
        host_ = RecordingHost{};
        TFormCompareImages window(host_, options, first, {{&second, 2}});
        window.open();
        QTest::keyClick(&window, c.key);
        // Write access is restored right after the key press and before any ASSERT can end the
        // test, so later cases and TearDown can still change the folder.
        QFile::setPermissions(pics_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        // Every failing case reports exactly one error, carrying this message.
        EXPECT_EQ(host_.errors, QStringList{"Failed to operate"});
        // The information panel does not go on saying the file was deleted.
        ASSERT_FALSE(host_.informed.isEmpty());
        EXPECT_FALSE(host_.informed.last().startsWith("Deleted File"));
        EXPECT_TRUE(window.isVisible()) << "the window stays open";
        EXPECT_EQ(window.counts().deleted, 0);
        EXPECT_EQ(first.valid, 1);
        EXPECT_EQ(second.valid, 1);
        // Nothing is logged, because a log line is written only for a delete that took place.
        EXPECT_TRUE(host_.logged.isEmpty());
        EXPECT_TRUE(QFile::exists(first.path()));
        // The vanished candidate stays gone; in every other case both files are left as they were.
        EXPECT_EQ(QFile::exists(second.path()), !c.missing);
        EXPECT_TRUE(trashed().isEmpty());
    }
}

// Key 3 writes the first file over the candidate, and key 4 writes the candidate over the first
// file.
TEST_F(CompareActions, OverwritingReplacesOneFileWithTheOther) {
    struct Case {
        Qt::Key key;
        bool ontoCandidate;
    };
    const Case cases[] = {{Qt::Key_3, true}, {Qt::Key_4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        QDir(pics_).removeRecursively();
        ASSERT_TRUE(QDir().mkpath(pics_));
        TMatrix& first = picture("photo-aqua.jpg", "a.jpg");
        TMatrix& second = picture("photo-garden.jpg", "b.jpg");
        // The bytes are read before the key press, so the result can show which file's contents
        // survived.
        const QByteArray firstBytes = contents(first.path());
        const QByteArray secondBytes = contents(second.path());
        host_ = RecordingHost{};
        TFormCompareImages window(host_, {}, first, {{&second, 2}});
        window.open();
        QTest::keyClick(&window, c.key);

        EXPECT_EQ(window.result(), ReviewResult::Closed);
        EXPECT_EQ(window.counts().swapped, 1);
        EXPECT_EQ(window.counts().deleted, 0);
        // The first entry is marked invalid in both directions.
        EXPECT_EQ(first.valid, 0);
        if (c.ontoCandidate) {
            EXPECT_FALSE(QFile::exists(first.path()));
            EXPECT_EQ(contents(second.path()), firstBytes);
            EXPECT_EQ(second.valid, 0);
            EXPECT_EQ(host_.logged, QStringList{"\"b.jpg\" overwritten with \"a.jpg\""});
        } else {
            EXPECT_FALSE(QFile::exists(second.path()));
            EXPECT_EQ(contents(first.path()), secondBytes);
            // The presentation drops it later: its file is gone.
            EXPECT_EQ(second.valid, 1);
            EXPECT_EQ(host_.logged, QStringList{"\"a.jpg\" overwritten with \"b.jpg\""});
        }
        EXPECT_TRUE(trashed().isEmpty());
    }
}

TEST_F(CompareActions, AFailedOverwriteLogsFailedToSwapAndMarksNothing) {
    TMatrix& first = picture("photo-aqua.jpg", "a.jpg");
    TMatrix& second = picture("photo-garden.jpg", "b.jpg");
    const QByteArray firstBytes = contents(first.path());
    const QByteArray secondBytes = contents(second.path());
    CompareOptions options;
    // The refusing rename makes both overwrite keys fail.
    options.syscalls = refusing();
    TFormCompareImages window(host_, options, first, {{&second, 2}});
    window.open();
    // One window serves both keys, since a failed overwrite leaves it open.
    for (const Qt::Key key : {Qt::Key_3, Qt::Key_4}) {
        SCOPED_TRACE(key);
        // The log is cleared so that first() is this key's first line.
        host_.logged.clear();
        QTest::keyClick(&window, key);
        ASSERT_FALSE(host_.logged.isEmpty());
        EXPECT_EQ(host_.logged.first(), "Failed to swap");
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(window.counts().swapped, 0);
        EXPECT_EQ(first.valid, 1);
        EXPECT_EQ(second.valid, 1);
        EXPECT_EQ(contents(first.path()), firstBytes);
        EXPECT_EQ(contents(second.path()), secondBytes);
    }
    // A failed overwrite only writes to the log and never calls reportError, unlike a failed
    // delete.
    EXPECT_TRUE(host_.errors.isEmpty());
}

} // namespace
