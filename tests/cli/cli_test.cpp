// SPDX-License-Identifier: GPL-3.0-or-later
// dorvane-cli as users run it: a folder of photographs with copies of one of
// them, searched twice, in every output format, and the errors it reports.
#include "cli_run.h"

#include "variants.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// A picture shipped with the tests, under the directory that the TEST_DATA_DIR build macro names.
QString testPhoto(const char* name) {
    return QStringLiteral(TEST_DATA_DIR "/") + QLatin1String(name);
}

// photos/ holds the four photographs, two copies of the aqua photograph, and
// photos/framed/ a framed copy; notes.txt is not a picture type.
class CliSearch : public ::testing::Test {
protected:
    // photos/ ends up with seven pictures, four of them copies of the aqua photograph (the
    // original, smaller, recompressed and framed), plus notes.txt. The counts of 7 files and 3
    // groups below rest on this.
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
        // The QFile closes when SetUp returns, so the text is on disk before any test runs.
        QFile notes(photos + QStringLiteral("/notes.txt"));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("not a picture\n");
    }

    // The folder goes last, after the options and --data-dir. Every call of one test shares the
    // same data directory, and therefore the same cache.
    Outcome search(QStringList options) {
        options.prepend(QStringLiteral("search"));
        options << QStringLiteral("--data-dir") << dataDir << photos;
        return runCli(options);
    }

    QTemporaryDir temp;
    QString photos;
    QString dataDir;
};

// On a parse error the failure is recorded and an empty object comes back. Later lookups then give
// 0 or empty values instead of stopping the test.
QJsonObject parsed(const Outcome& outcome) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(outcome.out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << outcome.out.constData();
    return document.object();
}

// The group's files, first file and matches together.
QSet<QString> filesOf(const QJsonObject& group) {
    // A set, so a file that appears both as the first file and as a match is counted once.
    QSet<QString> files{group[QStringLiteral("file")].toString()};
    for (const QJsonValue& match : group[QStringLiteral("matches")].toArray()) {
        files.insert(match[QStringLiteral("file")].toString());
    }
    return files;
}

} // namespace

// Both runs use one data directory. The first decodes all seven files; the second finds every
// signature in the cache.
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
        // notes.txt is not collected, so there are 7 files. "analysed" stays 7 in both runs,
        // because it also counts signatures read from the cache.
        EXPECT_EQ(statistics[QStringLiteral("files")].toInt(), 7) << "notes.txt is not collected";
        EXPECT_EQ(statistics[QStringLiteral("analysed")].toInt(), 7);
        EXPECT_EQ(statistics[QStringLiteral("decoded")].toInt(), run == 1 ? 7 : 0) << "run " << run;
    }
}

// The order of the steps matters. Steps 1 and 3 save nothing; steps 2 and 4 save all seven
// signatures, and steps 3 and 5 read them back. Step 6 decodes everything again and leaves the
// cache as step 5 found it.
TEST_F(CliSearch, NoCacheSavesNothingAndRescanAnalysesEveryFileAgain) {
    // One data directory through the whole sequence; each step's decoded
    // count says which signatures came from the cache.
    const struct {
        QStringList options;
        int decoded;
        const char* why;
    } steps[] = {
        {{"--no-cache"}, 7, "an empty cache"},
        {{}, 7, "--no-cache saved nothing"},
        {{"--no-cache"}, 0, "--no-cache still reads what is cached"},
        {{"--rescan"}, 7, "--rescan reads no cached signature"},
        {{}, 0, "--rescan saved what it analysed"},
        {{"--rescan", "--no-cache"}, 7, "both: every file analysed, nothing saved"},
    };
    for (const auto& step : steps) {
        QStringList options = step.options;
        options << QStringLiteral("--format") << QStringLiteral("json");
        const Outcome outcome = search(options);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err.constData();
        const QJsonObject report = parsed(outcome);
        EXPECT_EQ(report[QStringLiteral("statistics")][QStringLiteral("decoded")].toInt(),
                  step.decoded)
            << step.why;
        // Three groups at every step: where a signature comes from never changes the result.
        EXPECT_EQ(report[QStringLiteral("groups")].toArray().size(), 3) << step.why;
    }
}

// Without recursion there are six files and three aqua copies, which give pairs 1-2, 1-3 and 2-3.
// That is the header plus three rows, and the first row belongs to group 1.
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

// Help is asked with -h or --help anywhere before "--"; it goes to stdout
// with exit 0 and shows the command given, or the whole program.
TEST_F(CliSearch, HelpAndVersionAnswerOnEveryCommand) {
    // Each case's output must contain the "shows" text and, when "leavesOut" is set, must not
    // contain that text. Help for one command shows only that command.
    const struct {
        QStringList arguments;
        const char* shows;
        const char* leavesOut;
    } cases[] = {
        {{"--help"}, "dorvane-cli compare", nullptr},
        {{"-h"}, "dorvane-cli search", nullptr},
        {{"help"}, "dorvane-cli signature", nullptr},
        {{"help", "compare"}, "dorvane-cli compare", "dorvane-cli search"},
        {{"search", "--help"}, "--exclude PATTERN", "dorvane-cli compare"},
        {{"search", "--threshold", "500", photos, "-h"}, "--threshold N", "dorvane-cli signature"},
        {{"signature", "-h"}, "dorvane-cli signature", "dorvane-cli search"},
        {{"compare", "a.jpg", "--help"}, "dorvane-cli compare", "dorvane-cli search"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const Outcome outcome = runCli(c.arguments);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.err.constData();
        EXPECT_TRUE(outcome.out.startsWith("Usage:")) << outcome.out.constData();
        EXPECT_TRUE(outcome.out.contains(c.shows)) << outcome.out.constData();
        EXPECT_TRUE(outcome.out.contains("130 interrupted")) << "the exit codes";
        if (c.leavesOut != nullptr) {
            EXPECT_FALSE(outcome.out.contains(c.leavesOut)) << outcome.out.constData();
        }
        EXPECT_TRUE(outcome.err.isEmpty()) << outcome.err.constData();
    }
    // After "--", "-h" is a folder's name like any other.
    const Outcome operand = runCli({QStringLiteral("search"), QStringLiteral("--data-dir"), dataDir,
                                    QStringLiteral("--"), QStringLiteral("-h")});
    EXPECT_EQ(operand.exitCode, 1);
    EXPECT_TRUE(operand.err.contains("no such folder")) << operand.err.constData();

    const Outcome version = runCli({QStringLiteral("--version")});
    EXPECT_EQ(version.exitCode, 0) << version.err.constData();
    // Two lines: the program with its version, then the core library's text.
    const QList<QByteArray> lines = version.out.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2) << version.out.constData();
    EXPECT_TRUE(lines[0].startsWith("dorvane-cli 0.")) << lines[0].constData();
    EXPECT_TRUE(lines[1].contains("libvips"))
        << "the core library's text: " << lines[1].constData();
}

// Text output ends with one line on stderr that accounts for the search,
// also when it found nothing.
TEST_F(CliSearch, TextOutputIsSummedUpOnStandardError) {
    // A fresh data directory, so all six files are decoded: 2 groups, 3 pairs.
    Outcome outcome = search({QStringLiteral("--no-recurse")});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.constData();
    EXPECT_TRUE(outcome.err.startsWith("dorvane-cli: 2 groups, 3 pairs; 6 files analysed (6 "
                                       "decoded); "))
        << outcome.err.constData();
    EXPECT_TRUE(outcome.err.trimmed().endsWith(" s")) << outcome.err.constData();

    // The second search has the six signatures from the first in the cache. It decodes only
    // framed/aqua.png, which the first search did not collect.
    outcome = search({QStringLiteral("--threshold"), QStringLiteral("0")});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.constData();
    EXPECT_TRUE(outcome.out.isEmpty());
    EXPECT_TRUE(outcome.err.startsWith("dorvane-cli: 0 groups, 0 pairs; 7 files analysed (1 "
                                       "decoded); "))
        << outcome.err.constData();

    // JSON and CSV carry their own statistics: nothing on stderr.
    outcome = search({QStringLiteral("--format"), QStringLiteral("csv")});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.constData();
    EXPECT_TRUE(outcome.err.isEmpty()) << outcome.err.constData();
}

// --exclude takes glob patterns of whole paths: a folder that matches is
// not entered, a file that matches is left out, and '*' crosses '/'.
TEST_F(CliSearch, ExcludedFoldersAndFilesAreLeftOut) {
    const QString hidden = photos + QStringLiteral("/.thumbnails/deep");
    ASSERT_TRUE(QDir().mkpath(hidden));
    ASSERT_TRUE(QFile::copy(testPhoto("photo-aqua.jpg"), hidden + QStringLiteral("/t.jpg")));
    const struct {
        QStringList patterns;
        int files;
    } cases[] = {
        {{}, 8},
        {{"*/.thumbnails/*"}, 7},
        {{"*/.thumbnails"}, 7},
        {{"*/framed/*", "*small*"}, 6},
        {{"*.png"}, 7},
        {{"*/photos"}, 0},
        {{"*/photos/*"}, 0},
        {{"/nowhere/*"}, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.patterns.join(' ').toStdString());
        QStringList options{QStringLiteral("--format"), QStringLiteral("json")};
        for (const QString& pattern : c.patterns) {
            options << QStringLiteral("--exclude") << pattern;
        }
        const Outcome outcome = search(options);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err.constData();
        const QJsonObject report = parsed(outcome);
        EXPECT_EQ(report[QStringLiteral("statistics")][QStringLiteral("files")].toInt(), c.files);
        for (const QJsonValue& group : report[QStringLiteral("groups")].toArray()) {
            for (const QString& file : filesOf(group.toObject())) {
                // No file that is left in a group may match any of the case's patterns.
                for (const QString& pattern : c.patterns) {
                    EXPECT_FALSE(QDir::match(pattern, file)) << file.toStdString();
                }
            }
        }
    }
}

// The HTML report read back: one section per group with the same files as
// the JSON report, every thumbnail a picture libvips decodes, every link a
// local file, and no reference to anything outside the page.
TEST_F(CliSearch, TheHtmlReportHoldsEveryGroupWithPicturesAndNothingOutside) {
    // The JSON report is the reference. The HTML run shares its data directory, so it finds the
    // same groups.
    const Outcome json = search({QStringLiteral("--format"), QStringLiteral("json")});
    ASSERT_EQ(json.exitCode, 0) << json.err.constData();
    const QJsonArray groups = parsed(json)[QStringLiteral("groups")].toArray();
    ASSERT_FALSE(groups.isEmpty());

    const QString page = temp.filePath(QStringLiteral("report.html"));
    const Outcome html = search(
        {QStringLiteral("--format"), QStringLiteral("html"), QStringLiteral("--output"), page});
    ASSERT_EQ(html.exitCode, 0) << html.err.constData();
    // With --output, stdout stays empty.
    EXPECT_TRUE(html.out.isEmpty()) << "the page goes to the file alone";
    QFile file(page);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("<!DOCTYPE html>")));
    EXPECT_TRUE(text.trimmed().endsWith(QStringLiteral("</html>")));

    // Each picture is a style rule "p<id>" holding it as a data URI, written
    // once before the first group that shows it.
    static const QRegularExpression rule(
        QStringLiteral("\\.p(\\d+)\\{background-image:url\\(data:image/jpeg;base64,([^)]*)\\)\\}"));
    QSet<QString> defined;
    for (const QRegularExpressionMatch& match : rule.globalMatch(text)) {
        EXPECT_FALSE(defined.contains(match.captured(1))) << "a picture written twice";
        defined.insert(match.captured(1));
        const QByteArray bytes = QByteArray::fromBase64(match.captured(2).toLatin1());
        const int side = decodedLongestSide(bytes.toStdString());
        EXPECT_GT(side, 0) << "a thumbnail libvips cannot read";
        EXPECT_LE(side, 160);
    }
    // The text before the first section is one extra piece of the split, so section index+1 lines
    // up with group index.
    const QStringList sections = text.split(QStringLiteral("<section "));
    ASSERT_EQ(sections.size() - 1, groups.size()) << "one section per group";
    static const QRegularExpression link(QStringLiteral("href=\"file://([^\"]*)\""));
    static const QRegularExpression picture(QStringLiteral("class=\"picture p(\\d+)\""));
    QSet<QString> shown;
    for (qsizetype index = 0; index < groups.size(); ++index) {
        SCOPED_TRACE(index);
        const QString& section = sections[index + 1];
        QSet<QString> linked;
        for (const QRegularExpressionMatch& match : link.globalMatch(section)) {
            // Links are compared after percent-decoding, so "aqua small.jpg" matches even when its
            // space is written as %20.
            linked.insert(QUrl::fromPercentEncoding(match.captured(1).toUtf8()));
        }
        EXPECT_EQ(linked, filesOf(groups[index].toObject()));
        qsizetype pictures = 0;
        for (const QRegularExpressionMatch& match : picture.globalMatch(section)) {
            EXPECT_TRUE(defined.contains(match.captured(1))) << "a picture never written";
            shown.insert(match.captured(1));
            ++pictures;
        }
        // Every file of the group gets one picture, and every defined picture is shown somewhere.
        EXPECT_EQ(pictures, filesOf(groups[index].toObject()).size());
    }
    EXPECT_EQ(shown.size(), defined.size()) << "one picture per file, each shown";
    // Only the page's own pictures and the files' links: nothing fetched.
    static const QRegularExpression reference(QStringLiteral(
        "(?:src|href)\\s*=\\s*\"(?!data:|file://)|url\\((?!data:)|<link|<script|@import"));
    EXPECT_FALSE(reference.match(text).hasMatch())
        << reference.match(text).captured(0).toStdString();
}

// Usage errors exit with 2 and runtime errors with 1. Either way there is one message on stderr
// and nothing on stdout.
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

// 4096 filler bytes under a .jpg name. The file is collected (8 files) but not analysed (7), and
// the three groups stay.
TEST_F(CliSearch, ABrokenPictureIsNamedAndTheSearchGoesOn) {
    QFile broken(photos + QStringLiteral("/broken.jpg"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(4096, '\x5a'));
    broken.close();
    const Outcome outcome = search({QStringLiteral("--format"), QStringLiteral("json")});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.constData();
    EXPECT_TRUE(outcome.err.contains("skipped (broken): " + QFile::encodeName(broken.fileName())))
        << outcome.err.constData();
    const QJsonObject report = parsed(outcome);
    EXPECT_EQ(report[QStringLiteral("groups")].toArray().size(), 3);
    EXPECT_EQ(report[QStringLiteral("statistics")][QStringLiteral("files")].toInt(), 8);
    EXPECT_EQ(report[QStringLiteral("statistics")][QStringLiteral("analysed")].toInt(), 7);
    EXPECT_TRUE(broken.exists()) << "a broken file is reported, never removed";
}

// Skipped where this directory does not exist.
TEST_F(CliSearch, AFolderOnAFileSystemOutsideTheVolumeTableCostsNoResult) {
    // sysfs is never a volume of the cache; searching it beside the photos
    // must neither fail the search nor hide its groups.
    const QString pseudo = QStringLiteral("/sys/kernel/mm");
    if (!QFileInfo(pseudo).isDir()) {
        GTEST_SKIP() << "no " << pseudo.toStdString() << " here";
    }
    const Outcome outcome =
        runCli({QStringLiteral("search"), QStringLiteral("--format"), QStringLiteral("json"),
                QStringLiteral("--data-dir"), dataDir, photos, pseudo});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.constData();
    EXPECT_FALSE(outcome.err.contains("Drive not found")) << outcome.err.constData();
    EXPECT_FALSE(outcome.err.contains("bort")) << outcome.err.constData();
    EXPECT_EQ(parsed(outcome)[QStringLiteral("groups")].toArray().size(), 3);
}

// A second connection holds an exclusive transaction while the program runs. It rolls back and
// closes only after the run, and the final search shows the cache is usable again.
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

// One JSON line per file, and exit 1 because notes.txt gives no signature. The failed line has a
// code and text but no cells.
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

// Fields of RFC 4180 text, line breaks inside quotes kept.
QList<QList<QByteArray>> csvRows(const QByteArray& text) {
    QList<QList<QByteArray>> rows;
    QList<QByteArray> row;
    QByteArray field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            row.append(std::exchange(field, {}));
        } else if (c == '\n') {
            row.append(std::exchange(field, {}));
            rows.append(std::exchange(row, {}));
        } else {
            field += c;
        }
    }
    return rows;
}

// What bash makes of a word: the quoted forms of the text output must give
// the name back.
QByteArray bashWord(const QByteArray& word) {
    // bash expands the $'...' quoting in word, and printf %s prints the result without adding a
    // newline.
    QProcess bash;
    bash.start(QStringLiteral("bash"),
               {QStringLiteral("-c"), QString::fromUtf8("printf %s " + word)});
    bash.waitForFinished();
    return bash.readAllStandardOutput();
}

// Seven copies of the aqua photograph in names/ give six groups and 7·6/2 = 21 pairs in CSV.
TEST_F(CliSearch, ControlCharactersInNamesAreQuotedInTextAndExactInJsonAndCsv) {
    const QString folder = temp.filePath(QStringLiteral("names"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QByteArray dir = QFile::encodeName(folder) + '/';
    const struct {
        QByteArray name;
        QByteArray shown; // empty: as it is
    } cases[] = {
        {"a\nb.jpg", "a\\nb.jpg"},
        {"esc\x1b[31mred.jpg", "esc\\e[31mred.jpg"},
        {"bell\a.jpg", "bell\\a.jpg"},
        {"tab\t.jpg", "tab\\t.jpg"},
        {"it's\x01.jpg", "it\\'s\\001.jpg"},
        {"csi\xc2\x9b"
         "2J.jpg",
         "csi\\302\\2332J.jpg"}, // a C1 control
        {"plain \xc3\xa9t\xc3\xa9.jpg", ""},
    };
    QSet<QByteArray> paths;
    for (const auto& c : cases) {
        ASSERT_TRUE(QFile::copy(testPhoto("photo-aqua.jpg"), QFile::decodeName(dir + c.name)));
        paths.insert(dir + c.name);
    }
    const auto searchNames = [&](const char* format) {
        return runCli({QStringLiteral("search"), QStringLiteral("--format"), QLatin1String(format),
                       QStringLiteral("--data-dir"), dataDir, folder});
    };

    // Text: no control character reaches the terminal; every name is written
    // in its expected form, which bash reads back as the name.
    const Outcome text = searchNames("text");
    ASSERT_EQ(text.exitCode, 0) << text.err.constData();
    // Bytes of 0x80 and above pass, so UTF-8 names can be shown. The C1 control, which is also
    // UTF-8, is checked separately right after.
    for (const char c : text.out) {
        const auto byte = static_cast<unsigned char>(c);
        EXPECT_TRUE(c == '\n' || (byte >= 0x20 && byte != 0x7f)) << "byte " << int(byte);
    }
    EXPECT_FALSE(text.out.contains("\xc2\x9b"));
    QSet<QByteArray> shown;
    for (const QByteArray& line : text.out.split('\n')) {
        if (!line.isEmpty()) {
            // Match lines start with the indent and the difference column, seven bytes in all,
            // which are cut off to leave the name.
            shown.insert(line.startsWith(' ') ? line.mid(7) : line); // "  0    name"
        }
    }
    QSet<QByteArray> expected;
    QSet<QByteArray> readBack;
    for (const auto& c : cases) {
        // Escaped names are expected as $'<folder>/<escaped name>'. A name that is printable as it
        // stands is expected bare.
        expected.insert(c.shown.isEmpty() ? dir + c.name : "$'" + dir + c.shown + '\'');
    }
    EXPECT_EQ(shown, expected);
    for (const QByteArray& word : shown) {
        if (word.startsWith("$'")) {
            readBack.insert(bashWord(word));
        } else {
            readBack.insert(word);
        }
    }
    EXPECT_EQ(readBack, paths);

    // JSON and CSV carry the names exactly.
    const Outcome json = searchNames("json");
    ASSERT_EQ(json.exitCode, 0) << json.err.constData();
    QSet<QByteArray> inJson;
    const QJsonArray groups = parsed(json)[QStringLiteral("groups")].toArray();
    EXPECT_EQ(groups.size(), 6);
    for (const QJsonValue& group : groups) {
        for (const QString& file : filesOf(group.toObject())) {
            inJson.insert(file.toUtf8());
        }
    }
    EXPECT_EQ(inJson, paths);

    const Outcome csv = searchNames("csv");
    ASSERT_EQ(csv.exitCode, 0) << csv.err.constData();
    const QList<QList<QByteArray>> rows = csvRows(csv.out);
    // One header row plus 21 rows, each with the four fields group, file, match and difference.
    ASSERT_EQ(rows.size(), 1 + 21) << "the header and the 21 pairs of 7 copies";
    QSet<QByteArray> inCsv;
    for (qsizetype i = 1; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 4);
        inCsv.insert(rows[i][1]);
        inCsv.insert(rows[i][2]);
    }
    EXPECT_EQ(inCsv, paths);
}

// The runs use 1, 2 and 4 threads, and the last one-thread run reads from the cache. Each run's
// groups must be byte for byte those of the first run.
TEST_F(CliSearch, TiedGroupsComeOutTheSameForEveryThreadCountAndCacheState) {
    // Exclusive mode pairs only across the two folders: each copy in one/
    // has the single copy in two/ as its best match, at the same difference.
    const QString one = temp.filePath(QStringLiteral("one"));
    const QString two = temp.filePath(QStringLiteral("two"));
    ASSERT_TRUE(QDir().mkpath(one) && QDir().mkpath(two));
    for (const char* name : {"c 1.jpg", "b.jpg", "c1.jpg", "a10.jpg", "a9.jpg"}) {
        ASSERT_TRUE(QFile::copy(testPhoto("photo-garden.jpg"), one + '/' + QLatin1String(name)));
    }
    ASSERT_TRUE(QFile::copy(testPhoto("photo-garden.jpg"), two + QStringLiteral("/z.jpg")));
    QByteArray first;
    for (const char* threads : {"1", "2", "4", "1"}) {
        SCOPED_TRACE(threads);
        const Outcome outcome =
            runCli({QStringLiteral("search"), QStringLiteral("--mode"), QStringLiteral("exclusive"),
                    QStringLiteral("--threads"), QLatin1String(threads), QStringLiteral("--format"),
                    QStringLiteral("json"), QStringLiteral("--data-dir"), dataDir, one, two});
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err.constData();
        // The statistics hold the time and how much was decoded.
        const QByteArray groups = outcome.out.left(outcome.out.indexOf(",\"statistics\":"));
        if (first.isEmpty()) {
            first = groups;
            QStringList order;
            for (const QJsonValue& group : parsed(outcome)[QStringLiteral("groups")].toArray()) {
                order.append(QFileInfo(group[QStringLiteral("file")].toString()).fileName());
            }
            // By the first files: natural order, and bytes where it sees none.
            EXPECT_EQ(order, (QStringList{"a9.jpg", "a10.jpg", "b.jpg", "c 1.jpg", "c1.jpg"}));
        }
        EXPECT_EQ(groups, first);
    }
}

// Profiles are files a person writes by hand or saves from the window.
class CliProfile : public CliSearch {
protected:
    // The profile files go straight into the data directory.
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
        // {-1, -1} lets a failed run compare unequal to any expected pair.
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
    // nosuchformat is dropped from the profile's types, and stderr names it.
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

// The test flags are parsed before QCoreApplication sees argv. If startVariants fails, the program
// exits 1 without running any test.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    if (!startVariants(argv[0])) {
        return 1;
    }
    return RUN_ALL_TESTS();
}
