// SPDX-License-Identifier: GPL-3.0-or-later
// dorvane-cli as users run it: a folder of photographs with copies of one of
// them, searched twice, in every output format, and the errors it reports.
#include "variants.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace {

struct Outcome {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Outcome runCli(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(DORVANE_CLI), arguments);
    Outcome outcome;
    if (!process.waitForFinished(240000)) {
        process.kill();
        process.waitForFinished();
        outcome.err = "did not finish";
        return outcome;
    }
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.out = process.readAllStandardOutput();
    outcome.err = process.readAllStandardError();
    return outcome;
}

QString testPhoto(const char* name) {
    return QStringLiteral(TEST_DATA_DIR "/") + QLatin1String(name);
}

// photos/ holds the four photographs, two copies of the aqua photograph, and
// photos/framed/ a framed copy; notes.txt is not a picture type.
class CliSearch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        photos = temp.filePath(QStringLiteral("photos"));
        dataDir = temp.filePath(QStringLiteral("data"));
        ASSERT_TRUE(QDir().mkpath(photos + QStringLiteral("/framed")));
        for (const char* name : {"photo-aqua.jpg", "photo-garden.jpg", "photo-lady-bird.jpg",
                                 "photo-yellow-flower.jpg"}) {
            ASSERT_TRUE(
                QFile::copy(testPhoto(name), photos + QLatin1Char('/') + QLatin1String(name)));
        }
        const std::string aqua = testPhoto("photo-aqua.jpg").toStdString();
        ASSERT_TRUE(
            writeVariant(aqua, (photos + "/aqua small.jpg").toStdString(), Variant::Smaller));
        ASSERT_TRUE(
            writeVariant(aqua, (photos + "/aqua-q30.jpg").toStdString(), Variant::Recompressed));
        ASSERT_TRUE(
            writeVariant(aqua, (photos + "/framed/aqua.png").toStdString(), Variant::Framed));
        QFile notes(photos + QStringLiteral("/notes.txt"));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("not a picture\n");
    }

    Outcome search(QStringList options) {
        options.prepend(QStringLiteral("search"));
        options << QStringLiteral("--data-dir") << dataDir << photos;
        return runCli(options);
    }

    QTemporaryDir temp;
    QString photos;
    QString dataDir;
};

QJsonObject parsed(const Outcome& outcome) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(outcome.out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << outcome.out.constData();
    return document.object();
}

// The group's files, first file and matches together.
QSet<QString> filesOf(const QJsonObject& group) {
    QSet<QString> files{group[QStringLiteral("file")].toString()};
    for (const QJsonValue& match : group[QStringLiteral("matches")].toArray()) {
        files.insert(match[QStringLiteral("file")].toString());
    }
    return files;
}

} // namespace

TEST_F(CliSearch, CopiesOfAPhotographFormOneGroupAndASecondRunDecodesNothing) {
    const QSet<QString> aquaFiles{photos + "/photo-aqua.jpg", photos + "/aqua small.jpg",
                                  photos + "/aqua-q30.jpg", photos + "/framed/aqua.png"};
    for (const int run : {1, 2}) {
        const Outcome outcome = search({QStringLiteral("--format"), QStringLiteral("json")});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err.constData();
        const QJsonObject report = parsed(outcome);
        // Every file leads a group of the files after it in the list, so the
        // four copies give three groups; the first holds all four, and no
        // unrelated photograph appears anywhere.
        const QJsonArray groups = report[QStringLiteral("groups")].toArray();
        ASSERT_EQ(groups.size(), 3) << "run " << run << ": " << outcome.out.constData();
        QSet<QString> inGroups;
        qsizetype largest = 0;
        for (const QJsonValue& group : groups) {
            const QSet<QString> files = filesOf(group.toObject());
            inGroups.unite(files);
            largest = std::max(largest, files.size());
            for (const QJsonValue& match : group[QStringLiteral("matches")].toArray()) {
                EXPECT_LE(match[QStringLiteral("difference")].toInt(), 35);
            }
        }
        EXPECT_EQ(inGroups, aquaFiles);
        EXPECT_EQ(largest, 4);
        const QJsonObject statistics = report[QStringLiteral("statistics")].toObject();
        EXPECT_EQ(statistics[QStringLiteral("files")].toInt(), 7) << "notes.txt is not collected";
        EXPECT_EQ(statistics[QStringLiteral("analysed")].toInt(), 7);
        EXPECT_EQ(statistics[QStringLiteral("decoded")].toInt(), run == 1 ? 7 : 0) << "run " << run;
    }
}

TEST_F(CliSearch, OptionsChangeWhatIsSearchedAndHowItIsPrinted) {
    // Without recursion the framed copy below photos/ is not collected.
    Outcome outcome =
        search({QStringLiteral("--no-recurse"), QStringLiteral("--format"), QStringLiteral("csv")});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.constData();
    QList<QByteArray> lines = outcome.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 4) << "the three pairs of three copies: " << outcome.out.constData();
    EXPECT_EQ(lines[0], "group,file,match,difference");
    EXPECT_TRUE(lines[1].startsWith("1,")) << lines[1].constData();

    // Threshold 0 keeps only identical signatures: none here.
    outcome = search({QStringLiteral("--threshold"), QStringLiteral("0")});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.constData();
    EXPECT_TRUE(outcome.out.isEmpty()) << outcome.out.constData();

    // Only PNG files: the framed copy alone has no partner.
    outcome = search({QStringLiteral("--types"), QStringLiteral("png"), QStringLiteral("--format"),
                      QStringLiteral("json")});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.constData();
    const QJsonObject report = parsed(outcome);
    EXPECT_TRUE(report[QStringLiteral("groups")].toArray().isEmpty());
    EXPECT_EQ(report[QStringLiteral("statistics")][QStringLiteral("files")].toInt(), 1);

    // The text format: each group's first file, then its matches indented,
    // a blank line between groups.
    outcome = search({});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.constData();
    lines = outcome.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3 + 6 + 2) << outcome.out.constData();
    EXPECT_FALSE(lines[0].startsWith(' '));
    EXPECT_TRUE(lines[1].startsWith("  ")) << lines[1].constData();
    EXPECT_EQ(lines.count(QByteArray()), 2);
}

TEST_F(CliSearch, ErrorsAreOneLineOnStandardErrorWithTheirExitCode) {
    const QString missing = temp.filePath(QStringLiteral("missing"));
    const struct {
        QStringList arguments;
        int exitCode;
        const char* message;
    } cases[] = {
        {{}, 2, "Usage"},
        {{"frobnicate"}, 2, "unknown command"},
        {{"search"}, 2, "at least one folder"},
        {{"search", "--threshold", "101", photos}, 2, "--threshold"},
        {{"search", "--mode", "sideways", photos}, 2, "unknown mode"},
        {{"search", "--new-only", "2024-13-01", photos}, 2, "YYYY-MM-DD"},
        {{"search", "--types", "nosuchformat", "--data-dir", dataDir, photos}, 2, "nosuchformat"},
        {{"search", "--data-dir", dataDir, missing}, 1, "no such folder"},
        {{"search", "--data-dir", dataDir, photos + "/notes.txt"}, 1, "not a folder"},
        {{"compare", photos + "/photo-aqua.jpg"}, 2, "exactly two files"},
        {{"compare", photos + "/photo-aqua.jpg", photos + "/notes.txt"}, 1, "notes.txt"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = runCli(c.arguments);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(outcome.err.contains(c.message))
            << c.arguments.join(' ').toStdString() << ": " << outcome.err.constData();
        EXPECT_TRUE(outcome.out.isEmpty()) << outcome.out.constData();
    }
}

TEST_F(CliSearch, ABrokenPictureIsNamedAndTheSearchGoesOn) {
    QFile broken(photos + QStringLiteral("/broken.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(4096, '\x5a'));
    broken.close();
    const Outcome outcome = search({QStringLiteral("--format"), QStringLiteral("json")});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.constData();
    EXPECT_TRUE(outcome.err.contains("cannot analyse " + QFile::encodeName(broken.fileName())))
        << outcome.err.constData();
    const QJsonObject report = parsed(outcome);
    EXPECT_EQ(report[QStringLiteral("groups")].toArray().size(), 3);
    EXPECT_EQ(report[QStringLiteral("statistics")][QStringLiteral("files")].toInt(), 8);
    EXPECT_EQ(report[QStringLiteral("statistics")][QStringLiteral("analysed")].toInt(), 7);
    EXPECT_TRUE(broken.exists()) << "a broken file is reported, never removed";
}

TEST_F(CliSearch, ACacheLockedByAnotherProgramIsReportedAtOnce) {
    ASSERT_EQ(search({}).exitCode, 0); // makes the cache
    sqlite3* other = nullptr;
    const QByteArray cache = QFile::encodeName(dataDir + QStringLiteral("/Cache.db"));
    ASSERT_EQ(sqlite3_open(cache.constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    const Outcome outcome = search({});
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_TRUE(outcome.err.contains("is locked")) << outcome.err.constData();
    EXPECT_EQ(search({}).exitCode, 0) << "the cache is usable once it is free";
}

TEST_F(CliSearch, SignatureAndCompareLookAtSingleFiles) {
    Outcome outcome =
        runCli({QStringLiteral("signature"), photos + "/photo-aqua.jpg", photos + "/notes.txt"});
    EXPECT_EQ(outcome.exitCode, 1) << "one of the files gave no signature";
    const QList<QByteArray> lines = outcome.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2) << outcome.out.constData();
    const QJsonObject good = QJsonDocument::fromJson(lines[0]).object();
    EXPECT_EQ(good[QStringLiteral("code")].toInt(), 0);
    EXPECT_EQ(good[QStringLiteral("movie")].toInt(), 0);
    EXPECT_EQ(good[QStringLiteral("cells")].toArray().size(), 75);
    EXPECT_GT(good[QStringLiteral("aspect")].toDouble(), 1.0) << "a landscape photograph";
    const QJsonObject bad = QJsonDocument::fromJson(lines[1]).object();
    EXPECT_NE(bad[QStringLiteral("code")].toInt(), 0);
    EXPECT_FALSE(bad[QStringLiteral("text")].toString().isEmpty());
    EXPECT_FALSE(bad.contains(QStringLiteral("cells")));

    outcome =
        runCli({QStringLiteral("compare"), photos + "/photo-aqua.jpg", photos + "/aqua small.jpg"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.constData();
    EXPECT_LE(outcome.out.trimmed().toInt(), 35);
    outcome = runCli(
        {QStringLiteral("compare"), photos + "/photo-aqua.jpg", photos + "/photo-garden.jpg"});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.constData();
    EXPECT_GT(outcome.out.trimmed().toInt(), 35);
}

// Profiles are files a person writes by hand or saves from the window.
class CliProfile : public CliSearch {
protected:
    void writeSettings(const QString& name, const QByteArray& text) {
        ASSERT_TRUE(QDir().mkpath(dataDir));
        QFile file(dataDir + QLatin1Char('/') + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    Outcome searchWith(QStringList options) {
        options.prepend(QStringLiteral("search"));
        options << QStringLiteral("--data-dir") << dataDir << QStringLiteral("--format")
                << QStringLiteral("json");
        return runCli(options);
    }
    // Files collected and groups found, or -1 when the search failed.
    std::pair<int, qsizetype> figures(const Outcome& outcome) {
        if (outcome.exitCode != 0) {
            return {-1, -1};
        }
        const QJsonObject report = parsed(outcome);
        return {report[QStringLiteral("statistics")][QStringLiteral("files")].toInt(),
                report[QStringLiteral("groups")].toArray().size()};
    }
};

TEST_F(CliProfile, AProfileGivesTheSearchItsSettingsAndOptionsGivenWin) {
    const QByteArray folder = QFile::encodeName(photos);
    // Not recursive: the framed copy below photos/ stays out, which leaves
    // three copies and two groups; only PNG files: the framed copy alone.
    writeSettings(QStringLiteral("flat.ini"),
                  "\xef\xbb\xbf[config]\r\nlistautoload=1\r\nlistautoloadlist=\"" + folder +
                      "\"\r\nlistrecurse=0\r\nthreshold=35\r\n");
    writeSettings(QStringLiteral("pngs.ini"),
                  "[config]\nlistautoloadlist=" + folder + "\nallowedtypes=png, nosuchformat\n");
    writeSettings(QStringLiteral("dorvane.ini"),
                  "[config]\nlistautoloadlist=" + folder + "\nthreshold=0\ncachemc=0\n");

    const struct {
        QStringList options;
        std::pair<int, qsizetype> expected; // files, groups
    } cases[] = {
        {{"--profile", "flat"}, {6, 2}},
        {{"--profile=flat", "--threshold", "0"}, {6, 0}},
        {{"--profile", "flat", "--no-recurse"}, {6, 2}},
        {{"--profile", "pngs"}, {1, 0}},
        {{"--profile", "pngs", "--types", "jpeg,png"}, {7, 3}},
        {{"--profile"}, {7, 0}},                     // the settings file: threshold 0
        {{photos + "/framed", "--profile"}, {1, 0}}, // folders given replace the list
        {{photos}, {7, 3}},                          // no --profile: no settings read
    };
    for (const auto& c : cases) {
        const Outcome outcome = searchWith(c.options);
        EXPECT_EQ(figures(outcome), c.expected)
            << c.options.join(' ').toStdString() << ": " << outcome.err.constData();
    }
    const Outcome pngs = searchWith({QStringLiteral("--profile"), QStringLiteral("pngs")});
    EXPECT_TRUE(pngs.err.contains("nosuchformat")) << "a value left out is named";
}

TEST_F(CliProfile, AMissingOrRefusedProfileIsAnErrorThatTouchesNothing) {
    writeSettings(QStringLiteral("empty.ini"), "[config]\nlistautoload=1\n");
    const struct {
        QStringList options;
        int exitCode;
        const char* message;
    } cases[] = {
        {{"--profile", "nosuch"}, 1, "no profile \"nosuch\""},
        {{"--profile"}, 1, "no settings file"},
        {{"--profile", "empty"}, 1, "lists no folders"},
        {{"--profile=../elsewhere"}, 2, "elsewhere"},
        {{"--profile", ".hidden", photos}, 2, ".hidden"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = searchWith(c.options);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << c.options.join(' ').toStdString();
        EXPECT_TRUE(outcome.err.contains(c.message))
            << c.options.join(' ').toStdString() << ": " << outcome.err.constData();
        EXPECT_TRUE(outcome.out.isEmpty());
    }
    EXPECT_FALSE(QFile::exists(dataDir + QStringLiteral("/dorvane.ini")))
        << "reading a profile never writes the settings file";
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    if (!startVariants(argv[0])) {
        return 1;
    }
    return RUN_ALL_TESTS();
}
