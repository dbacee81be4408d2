// SPDX-License-Identifier: GPL-3.0-or-later
// dorvane-cli's status line as a person sees it: run in a pseudo-terminal of
// 50 columns over a folder of photographs with a broken file and a name
// holding a line break, the screen read back at the end; and run on pipes,
// where no status line belongs.
#include "cli_run.h"
#include "fake_terminal.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int columns = 50;

// Runs dorvane-cli with stdin, stdout and stderr on a new pseudo-terminal of
// `columns` columns; everything it wrote, as the terminal received it.
Outcome runInTerminal(const QStringList& arguments) {
    Outcome outcome;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        outcome.err = "no pseudo-terminal";
        return outcome;
    }
    winsize size{};
    size.ws_row = 40;
    size.ws_col = columns;
    ::ioctl(master, TIOCSWINSZ, &size);
    const std::string slaveName = ::ptsname(master);

    // Everything the child needs is made before fork: after it only calls
    // that are safe in a copy of a threaded process.
    std::vector<std::string> words{DORVANE_CLI};
    for (const QString& argument : arguments) {
        words.push_back(QFile::encodeName(argument).toStdString());
    }
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);

    const pid_t child = ::fork();
    if (child == 0) {
        ::setsid();
        const int slave = ::open(slaveName.c_str(), O_RDWR);
        if (slave < 0) {
            ::_exit(126);
        }
        ::ioctl(slave, TIOCSCTTY, 0);
        ::dup2(slave, STDIN_FILENO);
        ::dup2(slave, STDOUT_FILENO);
        ::dup2(slave, STDERR_FILENO);
        ::close(slave);
        ::close(master);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }

    // Read until the child's side is gone (EIO) or four minutes pass.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(4);
    bool ended = false;
    char buffer[4096];
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        pollfd watch{master, POLLIN, 0};
        if (::poll(&watch, 1, 1000) <= 0) {
            continue;
        }
        const ssize_t got = ::read(master, buffer, sizeof buffer);
        if (got > 0) {
            outcome.out.append(buffer, got);
        } else if (got == 0 || errno != EINTR) {
            ended = true;
        }
    }
    if (!ended) {
        ::kill(child, SIGKILL);
        outcome.err = "did not finish";
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (ended && WIFEXITED(status)) {
        outcome.exitCode = WEXITSTATUS(status);
    }
    ::close(master);
    return outcome;
}

// What the status line shows and nothing else does.
const QRegularExpression percentage(QStringLiteral("\\d+\\.\\d%"));

class StatusLineRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        photos = temp.filePath(QStringLiteral("photos"));
        dataDir = temp.filePath(QStringLiteral("data"));
        ASSERT_TRUE(QDir().mkpath(photos));
        for (const char* name : {"photo-aqua.jpg", "photo-garden.jpg", "photo-lady-bird.jpg",
                                 "photo-yellow-flower.jpg"}) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/") + QLatin1String(name),
                                    photos + QLatin1Char('/') + QLatin1String(name)));
        }
        ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/photo-aqua.jpg"),
                                photos + QStringLiteral("/aqua copy.jpg")));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/photo-garden.jpg"),
                                photos + QStringLiteral("/garden\nsecond line.jpg")));
        // Enough files for the line to be drawn more than once on most
        // machines.
        ASSERT_TRUE(QDir().mkpath(photos + QStringLiteral("/more")));
        for (int copy = 0; copy < 24; ++copy) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_DATA_DIR "/photo-lady-bird.jpg"),
                                    photos + QStringLiteral("/more/bird-%1.jpg").arg(copy)));
        }
        QFile broken(photos + QStringLiteral("/broken.jpg"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write(QByteArray(4096, '\x5a'));
    }

    QStringList arguments(const QStringList& options) const {
        return QStringList{QStringLiteral("search"), QStringLiteral("--data-dir"), dataDir} +
               options + QStringList{photos};
    }

    QTemporaryDir temp;
    QString photos;
    QString dataDir;
};

TEST_F(StatusLineRun, InATerminalOneLineThatIsGoneAtTheEndAndNeverWiderThanTheTerminal) {
    const Outcome run = runInTerminal(arguments({}));
    if (run.err == "no pseudo-terminal") {
        GTEST_SKIP() << "this machine gives no pseudo-terminal";
    }
    ASSERT_EQ(run.exitCode, 0) << run.err.constData() << run.out.constData();
    // How often it is redrawn depends on the machine's speed; the first
    // drawing comes at once.
    EXPECT_TRUE(run.out.contains("\033[K")) << "no status line was drawn";

    FakeTerminal terminal(columns);
    terminal.feed(run.out);
    EXPECT_TRUE(terminal.faults().isEmpty())
        << terminal.faults().join(QStringLiteral("; ")).toStdString();
    EXPECT_LE(terminal.widest(), columns);
    const QStringList screen = terminal.screen();
    const QString shown = screen.join(QLatin1Char('\n'));
    SCOPED_TRACE(shown.toStdString());
    static const QRegularExpression stage(
        QStringLiteral("Reading Directory|Processed File|Searching|Preparing"));
    for (const QString& row : screen) {
        EXPECT_FALSE(row.contains(percentage) || row.contains(stage))
            << "left behind: " << row.toStdString();
    }
    // The skipped file, both groups (the name with its line break quoted as
    // bash reads it) and nothing torn apart by a redraw.
    EXPECT_EQ(
        screen.filter(QRegularExpression(QStringLiteral("^dorvane-cli: skipped \\(broken\\): ")))
            .size(),
        1);
    EXPECT_TRUE(screen.contains(photos + QStringLiteral("/photo-aqua.jpg")) ||
                screen.contains(photos + QStringLiteral("/aqua copy.jpg")));
    EXPECT_EQ(screen.filter(QStringLiteral("$'")).size(), 1);
    EXPECT_TRUE(shown.contains(QStringLiteral("second line.jpg'")));
}

// JSON holds no line break until its end: neither the status line nor the
// count of skipped files may land in the middle of the document when it
// shares the terminal with them.
TEST_F(StatusLineRun, JsonOnTheSameTerminalStaysOneWholeDocument) {
    const Outcome run =
        runInTerminal(arguments({QStringLiteral("--format"), QStringLiteral("json")}));
    if (run.err == "no pseudo-terminal") {
        GTEST_SKIP() << "this machine gives no pseudo-terminal";
    }
    ASSERT_EQ(run.exitCode, 0) << run.err.constData() << run.out.constData();
    FakeTerminal terminal(columns);
    terminal.feed(run.out);
    EXPECT_TRUE(terminal.faults().isEmpty())
        << terminal.faults().join(QStringLiteral("; ")).toStdString();
    const QStringList documents =
        terminal.screen().filter(QRegularExpression(QStringLiteral("^\\{")));
    ASSERT_EQ(documents.size(), 1) << terminal.screen().join('\n').toStdString();
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(documents[0].toUtf8(), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << documents[0].toStdString();
    EXPECT_GE(document.object()[QStringLiteral("groups")].toArray().size(), 3);
    EXPECT_EQ(terminal.screen().last(), QStringLiteral("dorvane-cli: 1 file skipped (1 broken)"));
}

TEST_F(StatusLineRun, OnlyWhereWantedAndNeverOnAPipeUnlessForced) {
    const struct {
        const char* name;
        bool terminal;
        QStringList options;
        bool line;
    } cases[] = {
        {"terminal, --no-progress", true, {QStringLiteral("--no-progress")}, false},
        {"pipe", false, {}, false},
        {"pipe, --verbose", false, {QStringLiteral("--verbose")}, false},
        {"pipe, --progress", false, {QStringLiteral("--progress")}, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const Outcome run = test.terminal ? runInTerminal(arguments(test.options))
                                          : runCli(arguments(test.options));
        if (run.err == "no pseudo-terminal") {
            continue;
        }
        ASSERT_EQ(run.exitCode, 0) << run.err.constData() << run.out.constData();
        // On a terminal everything arrives on one stream, line ends as "\r\n".
        QByteArray diagnostics = test.terminal ? run.out : run.err;
        diagnostics.replace("\r\n", "\n");
        EXPECT_EQ(diagnostics.contains('\r'), test.line) << diagnostics.constData();
        EXPECT_EQ(diagnostics.contains("\033[K"), test.line) << diagnostics.constData();
        if (!test.line) {
            EXPECT_FALSE(QString::fromUtf8(diagnostics).contains(percentage))
                << diagnostics.constData();
            // Busy texts are not log lines.
            EXPECT_FALSE(diagnostics.contains("Processed File")) << diagnostics.constData();
            EXPECT_FALSE(diagnostics.contains("Reading Directory")) << diagnostics.constData();
        }
    }
    const Outcome verbose = runCli(arguments({QStringLiteral("--verbose")}));
    EXPECT_TRUE(verbose.err.contains("] ")) << "log lines with their time stamps";
}

} // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
