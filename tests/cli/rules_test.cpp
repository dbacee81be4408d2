// SPDX-License-Identifier: GPL-3.0-or-later
// The deletion rules run by dorvane-cli without a window: which file of each
// pair a rule list picks and why, a dry run that touches nothing, an applied
// run that moves exactly the same files to a test trash, and a file the trash
// cannot take reported while the others are still moved.
#include "cli_run.h"

#include "variants.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>

#include <string>

#include <unistd.h>

namespace {

QString testPhoto(const char* name) {
    return QStringLiteral(TEST_DATA_DIR "/") + QLatin1String(name);
}

// The second file of a pair, made from the first (the aqua photograph).
enum class Second { Smaller, Recompressed, Copy };

void makePair(const QString& folder, Second second) {
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString first = folder + QStringLiteral("/1.jpg");
    ASSERT_TRUE(QFile::copy(testPhoto("photo-aqua.jpg"), first));
    const QString other = folder + QStringLiteral("/2.jpg");
    switch (second) {
    case Second::Smaller:
        ASSERT_TRUE(writeVariant(first.toStdString(), other.toStdString(), Variant::Smaller));
        break;
    case Second::Recompressed:
        ASSERT_TRUE(writeVariant(first.toStdString(), other.toStdString(), Variant::Recompressed));
        break;
    case Second::Copy:
        ASSERT_TRUE(QFile::copy(first, other));
        break;
    }
}

void setModified(const QString& path, const QDateTime& time) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

// Every file below folder with its modification time.
QMap<QString, qint64> listing(const QString& folder) {
    QMap<QString, qint64> files;
    QDirIterator walk(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (walk.hasNext()) {
        const QFileInfo info(walk.next());
        files.insert(info.filePath(), info.lastModified().toMSecsSinceEpoch());
    }
    return files;
}

// The files a run's lines say it deleted or would delete.
QSet<QString> chosenIn(const QByteArray& out) {
    static const QRegularExpression chosen(
        QStringLiteral("^  (?:deleted|would delete) (.*) \\((?:[a-z-]+); keeps "),
        QRegularExpression::MultilineOption);
    QSet<QString> files;
    for (const QRegularExpressionMatch& match : chosen.globalMatch(QString::fromUtf8(out))) {
        files.insert(match.captured(1));
    }
    return files;
}

class CliRules : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        // The program may run as another user (see asUser): everything here
        // must be open to it.
        QFile::setPermissions(temp.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadOther | QFile::WriteOther |
                                               QFile::ExeOther);
        home = temp.filePath(QStringLiteral("home"));
        ASSERT_TRUE(QDir().mkpath(home));
    }

    // dorvane-cli search with the trash and the data directory inside the
    // test's folder.
    Outcome run(const QStringList& options, const QString& folder, bool asNobody = false) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home);
        environment.insert(QStringLiteral("XDG_DATA_HOME"), home);
        process.setProcessEnvironment(environment);
        if (asNobody && ::geteuid() == 0) {
            process.setChildProcessModifier([] {
                if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
                    ::_exit(99);
                }
            });
        }
        QStringList arguments{QStringLiteral("search"), QStringLiteral("--no-progress"),
                              QStringLiteral("--data-dir"), temp.filePath(QStringLiteral("data"))};
        arguments << options << folder;
        process.start(QStringLiteral(DORVANE_CLI), arguments);
        return finish(process);
    }

    QString trashFiles() const { return home + QStringLiteral("/Trash/files"); }

    QTemporaryDir temp;
    QString home;
};

} // namespace

// One pair per case: the group's file 1.jpg and its match 2.jpg. The table
// walks every rule, the order of a list, "none" ending the walk, and
// "Identical" picking the match when no rule decides.
TEST_F(CliRules, EachRulePicksItsFileOfThePairAndSaysWhy) {
    const QDateTime older = QDateTime::currentDateTime().addDays(-30);
    const struct {
        const char* rules;
        Second second;
        bool firstOlder;
        const char* deleted; // nullptr: both kept
        const char* reason;
    } cases[] = {
        {"smaller", Second::Smaller, false, "2.jpg", "smaller"},
        {"bigger", Second::Smaller, false, "1.jpg", "bigger"},
        {"lower-resolution", Second::Smaller, false, "2.jpg", "lower-resolution"},
        {"higher-resolution", Second::Smaller, false, "1.jpg", "higher-resolution"},
        {"older", Second::Smaller, true, "1.jpg", "older"},
        {"newer", Second::Smaller, true, "2.jpg", "newer"},
        {"left", Second::Smaller, false, "1.jpg", "left"},
        {"right", Second::Smaller, false, "2.jpg", "right"},
        // Equal resolutions: the next rule decides.
        {"lower-resolution,bigger", Second::Recompressed, false, "1.jpg", "bigger"},
        {"newer,older,smaller", Second::Recompressed, false, "2.jpg", "smaller"},
        // "none" ends the walk before "smaller" could pick.
        {"none,smaller", Second::Recompressed, false, nullptr, nullptr},
        // Copies: no rule tells them apart, so the match goes as identical.
        {"smaller,lower-resolution", Second::Copy, false, "2.jpg", "identical"},
        {"none", Second::Copy, false, "2.jpg", "identical"},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rules);
        const QString folder = temp.filePath(QStringLiteral("case-%1").arg(++number));
        makePair(folder, c.second);
        const QString first = folder + QStringLiteral("/1.jpg");
        const QString second = folder + QStringLiteral("/2.jpg");
        // A second apart at least, and the same for both when not asked.
        setModified(first, c.firstOlder ? older : older.addDays(1));
        setModified(second, older.addDays(1));
        const QMap<QString, qint64> before = listing(folder);

        const Outcome outcome =
            run({QStringLiteral("--rules"), QString::fromLatin1(c.rules)}, folder);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err.constData();
        ASSERT_TRUE(outcome.out.startsWith(first.toUtf8() + '\n')) << outcome.out.constData();
        if (c.deleted == nullptr) {
            EXPECT_TRUE(outcome.out.contains("  keep both: no rule picks"))
                << outcome.out.constData();
            EXPECT_TRUE(chosenIn(outcome.out).isEmpty());
        } else {
            const QString deleted = folder + QLatin1Char('/') + QLatin1String(c.deleted);
            const QString kept = deleted == first ? second : first;
            EXPECT_TRUE(outcome.out.contains("  would delete " + deleted.toUtf8() + " (" +
                                             c.reason + "; keeps " + kept.toUtf8() + ")\n"))
                << outcome.out.constData();
        }
        EXPECT_EQ(listing(folder), before) << "a dry run changes nothing";
    }
}

// The dry run and the applied run choose the same files, across groups that
// share files; the applied run moves exactly those to the trash and counts
// them; a second search finds nothing left to decide.
TEST_F(CliRules, TheAppliedRunMovesExactlyTheDryRunsChoicesToTheTrash) {
    const QString photos = temp.filePath(QStringLiteral("photos"));
    makePair(photos, Second::Smaller);
    ASSERT_TRUE(QFile::copy(photos + QStringLiteral("/1.jpg"), photos + QStringLiteral("/3.jpg")));
    ASSERT_TRUE(QFile::copy(testPhoto("photo-garden.jpg"), photos + QStringLiteral("/g1.jpg")));
    ASSERT_TRUE(writeVariant(testPhoto("photo-garden.jpg").toStdString(),
                             (photos + QStringLiteral("/g2.jpg")).toStdString(),
                             Variant::Recompressed));
    const QMap<QString, qint64> before = listing(photos);
    const QStringList rules{QStringLiteral("--rules"), QStringLiteral("smaller")};

    const Outcome dry = run(rules, photos);
    ASSERT_EQ(dry.exitCode, 0) << dry.err.constData();
    const QSet<QString> chosen = chosenIn(dry.out);
    EXPECT_EQ(chosen, (QSet<QString>{photos + "/2.jpg", photos + "/3.jpg", photos + "/g2.jpg"}))
        << dry.out.constData();
    EXPECT_EQ(listing(photos), before);

    const Outcome applied = run(rules + QStringList{QStringLiteral("--apply")}, photos);
    ASSERT_EQ(applied.exitCode, 0) << applied.err.constData();
    EXPECT_EQ(chosenIn(applied.out), chosen) << applied.out.constData();
    QSet<QString> left;
    for (const QString& file : listing(photos).keys()) {
        left.insert(file);
    }
    EXPECT_EQ(left, QSet<QString>(QSet<QString>{photos + "/1.jpg", photos + "/g1.jpg"}));
    QSet<QString> trashed;
    for (const QString& name : QDir(trashFiles()).entryList(QDir::Files)) {
        trashed.insert(photos + QLatin1Char('/') + name);
    }
    EXPECT_EQ(trashed, chosen) << "the trash holds the chosen files and nothing else";

    const Outcome again = run(rules, photos);
    ASSERT_EQ(again.exitCode, 0) << again.err.constData();
    EXPECT_TRUE(again.out.isEmpty()) << again.out.constData();
}

// --auto-delete-below decides only the pairs below the difference, before
// the group is written, and the decided match is not written with it.
TEST_F(CliRules, AutoDeleteBelowDecidesOnlyTheClosePairs) {
    const QString photos = temp.filePath(QStringLiteral("photos"));
    makePair(photos, Second::Copy);
    ASSERT_TRUE(writeVariant(testPhoto("photo-aqua.jpg").toStdString(),
                             (photos + QStringLiteral("/x.jpg")).toStdString(), Variant::Blurred));
    const Outcome outcome = run({QStringLiteral("--rules"), QStringLiteral("smaller"),
                                 QStringLiteral("--auto-delete-below"), QStringLiteral("1")},
                                photos);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.constData();
    // The copies differ by 0: decided. The blurred copy differs by more:
    // written as a match, not decided.
    EXPECT_EQ(chosenIn(outcome.out), QSet<QString>{photos + "/2.jpg"}) << outcome.out.constData();
    const QList<QByteArray> lines = outcome.out.split('\n');
    ASSERT_GE(lines.size(), 3) << outcome.out.constData();
    EXPECT_TRUE(lines[0].startsWith("  would delete ")) << "decided before the group is written";
    EXPECT_EQ(lines[1], QFile::encodeName(photos) + "/1.jpg");
    EXPECT_TRUE(lines[2].endsWith("/x.jpg")) << lines[2].constData();
    EXPECT_FALSE(outcome.out.contains("keep both")) << outcome.out.constData();
}

// A chosen file the trash cannot take (its folder may not be changed) is
// named with the reason; the other chosen file is still moved; the command
// ends with 1. Run as an ordinary user, for whom a read-only folder is one.
TEST_F(CliRules, AFileTheTrashCannotTakeIsReportedAndTheOthersAreStillMoved) {
    const QString photos = temp.filePath(QStringLiteral("photos"));
    const QString locked = photos + QStringLiteral("/locked");
    makePair(photos + QStringLiteral("/open"), Second::Smaller);
    makePair(locked, Second::Smaller);
    for (const QString& path : listing(photos).keys()) {
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    }
    const QFile::Permissions open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    for (const QString& folder : {photos, photos + QStringLiteral("/open"), home}) {
        QFile::setPermissions(folder, open);
    }
    QFile::setPermissions(locked,
                          QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    QDir().mkpath(temp.filePath(QStringLiteral("data")));
    QFile::setPermissions(temp.filePath(QStringLiteral("data")), open);

    const Outcome outcome =
        run({QStringLiteral("--rules"), QStringLiteral("smaller"), QStringLiteral("--apply")},
            photos, true);
    QFile::setPermissions(locked, open); // so the temporary folder can go
    ASSERT_EQ(outcome.exitCode, 1) << outcome.out.constData() << outcome.err.constData();
    EXPECT_TRUE(outcome.out.contains("  not deleted " + QFile::encodeName(locked) + "/2.jpg: "))
        << outcome.out.constData();
    EXPECT_TRUE(outcome.out.contains("  deleted " + QFile::encodeName(photos) + "/open/2.jpg ("))
        << outcome.out.constData();
    EXPECT_TRUE(QFileInfo::exists(locked + QStringLiteral("/2.jpg")));
    EXPECT_FALSE(QFileInfo::exists(photos + QStringLiteral("/open/2.jpg")));
    EXPECT_TRUE(outcome.err.contains("1 chosen file could not be moved to the trash"))
        << outcome.err.constData();
}

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!startVariants(argv[0])) {
        return 1;
    }
    return RUN_ALL_TESTS();
}
