// SPDX-License-Identifier: GPL-3.0-or-later
#include "gfl/MediaLoader.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace GFL {

namespace {

static_assert(sizeof(MatrixData) == 84, "the answer carries the record byte for byte");
static_assert(std::endian::native == std::endian::little,
              "the answer is little-endian and copied as it is");

using Clock = std::chrono::steady_clock;

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() { close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const noexcept { return fd_; }
    void close() noexcept {
        if (fd_ >= 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_;
};

// A started child that is always waited for: killed first if it has not
// ended by the time its owner lets go.
class Child {
public:
    explicit Child(pid_t pid) : pid_(pid) {}
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            reap(0);
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Waits for the child's end until deadline; kills it then. It is reaped
    // either way.
    void end(Clock::time_point deadline) {
        auto pause = std::chrono::milliseconds(1);
        while (pid_ > 0 && !reap(WNOHANG)) {
            if (Clock::now() >= deadline) {
                ::kill(pid_, SIGKILL);
                reap(0);
                return;
            }
            std::this_thread::sleep_for(pause);
            pause = std::min(pause * 2, std::chrono::milliseconds(10));
        }
    }

private:
    // True once the child is reaped (or cannot be waited for at all).
    bool reap(int options) {
        for (;;) {
            const pid_t result = ::waitpid(pid_, nullptr, options);
            if (result == pid_ || (result < 0 && errno != EINTR)) {
                pid_ = -1;
                return true;
            }
            if (result == 0) {
                return false;
            }
        }
    }

    pid_t pid_;
};

class SpawnSetup {
public:
    SpawnSetup() {
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        ::posix_spawnattr_destroy(&attributes);
        ::posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
};

// How often a read checks the stop request.
constexpr long long stopPollMs = 20;

enum class ReadEnd { Complete, Ended, TimedOut, Stopped };

// Reads up to size bytes into buffer until the end of the stream, deadline
// or stop. Returns the bytes read; ended tells what ended it (a read failure
// counts as a time-out).
std::size_t readUntil(int fd, std::uint8_t* buffer, std::size_t size, Clock::time_point deadline,
                      const std::atomic<bool>* stop, ReadEnd& ended) {
    std::size_t got = 0;
    ended = ReadEnd::Complete;
    while (got < size) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) {
            ended = ReadEnd::Stopped;
            return got;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            ended = ReadEnd::TimedOut;
            return got;
        }
        const long long wait =
            stop != nullptr ? std::min<long long>(left, stopPollMs) : static_cast<long long>(left);
        pollfd watch{fd, POLLIN, 0};
        const int ready = ::poll(&watch, 1, static_cast<int>(std::min<long long>(wait, 1 << 30)));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            ended = ReadEnd::TimedOut;
            return got;
        }
        if (ready == 0) {
            continue; // the deadline and the stop request are checked above
        }
        const ssize_t n = ::read(fd, buffer + got, size - got);
        if (n > 0) {
            got += static_cast<std::size_t>(n);
        } else if (n == 0) {
            ended = ReadEnd::Ended;
            return got;
        } else if (errno != EINTR && errno != EAGAIN) {
            ended = ReadEnd::TimedOut;
            return got;
        }
    }
    return got;
}

// This process's environment with the parent variable set to this process.
class ChildEnvironment {
public:
    ChildEnvironment() {
        const QByteArray prefix = QByteArray(ParentVariable) + '=';
        own_ = prefix + QByteArray::number(static_cast<qint64>(::getpid()));
        for (char** variable = environ; *variable != nullptr; ++variable) {
            if (!QByteArray::fromRawData(*variable, static_cast<qsizetype>(std::strlen(*variable)))
                     .startsWith(prefix)) {
                pointers_.push_back(*variable);
            }
        }
        pointers_.push_back(own_.data());
        pointers_.push_back(nullptr);
    }
    char** get() noexcept { return pointers_.data(); }

private:
    QByteArray own_;
    std::vector<char*> pointers_;
};

} // namespace

QString findMediaLoader() {
    const QString name = QString::fromLatin1(MediaLoaderName);
    if (QCoreApplication::instance() != nullptr) {
        const QFileInfo beside(QCoreApplication::applicationDirPath() + QLatin1Char('/') + name);
        if (beside.isFile() && beside.isExecutable()) {
            return beside.filePath();
        }
    }
    return QStandardPaths::findExecutable(name);
}

std::int16_t runMediaLoader(const QString& program, const QByteArray& fileName,
                            std::uint32_t timeOutMs, MatrixData& out, const std::atomic<bool>* stop,
                            bool* timedOut) {
    if (timedOut != nullptr) {
        *timedOut = false;
    }
    if (program.isEmpty() || (stop != nullptr && stop->load())) {
        return 1;
    }
    // Close-on-exec: media loaders started at the same time on other threads
    // must not inherit this pipe, or its end of stream would never come.
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return 1;
    }
    Descriptor readEnd(ends[0]);
    Descriptor writeEnd(ends[1]);

    SpawnSetup setup;
    // Standard error goes nowhere rather than into the answer: the media
    // loader reports failures there before it answers, and those lines would
    // take the place of the code.
    if (::posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY,
                                           0) != 0 ||
        ::posix_spawn_file_actions_adddup2(&setup.actions, writeEnd.get(), STDOUT_FILENO) != 0 ||
        ::posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY,
                                           0) != 0 ||
        ::posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1) != 0) {
        return 1;
    }
    // The child starts with no blocked signals and a default SIGPIPE,
    // whatever the calling thread set for itself.
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    ::posix_spawnattr_setsigmask(&setup.attributes, &none);
    ::posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    ::posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    QByteArray path = QFile::encodeName(program);
    QByteArray argument = fileName;
    char* argv[] = {path.data(), argument.data(), nullptr};
    ChildEnvironment environment;
    pid_t pid = -1;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeOutMs);
    // glibc reports a failed exec here and waits for that child itself.
    if (::posix_spawn(&pid, path.constData(), &setup.actions, &setup.attributes, argv,
                      environment.get()) != 0) {
        return 1;
    }
    Child child(pid);
    writeEnd.close(); // only the child writes; its end of stream ends the reads

    std::array<std::uint8_t, 2 + sizeof(MatrixData)> answer{};
    ReadEnd ended = ReadEnd::Complete;
    std::int16_t code = 255;
    if (readUntil(readEnd.get(), answer.data(), 2, deadline, stop, ended) == 2) {
        code = static_cast<std::int16_t>(answer[0] | (answer[1] << 8));
        if (code == 0) {
            if (readUntil(readEnd.get(), answer.data() + 2, sizeof(MatrixData), deadline, stop,
                          ended) == sizeof(MatrixData)) {
                std::memcpy(&out, answer.data() + 2, sizeof(MatrixData));
            } else {
                code = 2;
            }
        }
    }
    const bool killNow = ended == ReadEnd::TimedOut || ended == ReadEnd::Stopped;
    if (killNow) {
        code = 1; // the child is killed below
    }
    if (timedOut != nullptr) {
        *timedOut = ended == ReadEnd::TimedOut;
    }
    readEnd.close();
    child.end(killNow ? Clock::now() : deadline);
    return code;
}

} // namespace GFL
