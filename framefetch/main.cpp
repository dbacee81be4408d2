// SPDX-License-Identifier: GPL-3.0-or-later
// framefetch "<file>": computes the signature of one video (or any picture
// file) and answers on standard output, little-endian: a signed 16-bit result
// code and, when it is 0, the 84-byte MatrixData. Nothing else ever reaches
// standard output; diagnostics go to standard error. Exit status 0 once the
// answer is written, 1 when it could not be, 2 for wrong usage.
#include "dorvane/core.h"

#include <array>
#include <bit>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// Set by the program that starts this one to its own process id.
constexpr const char* kParentVariable = "DORVANE_PARENT_PID";

// Ends this process with the program that started it: a search that is
// killed must not leave a video decoder running for minutes. The program may
// have died before the request took effect; this process then belongs to
// another parent already and stops here. (A wrapper between the program and
// this one is the parent instead; then the program's own life is checked.)
bool tieToParent() {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    const char* variable = std::getenv(kParentVariable);
    if (variable == nullptr || *variable == '\0') {
        return true; // started by hand
    }
    const auto expected = static_cast<pid_t>(std::strtol(variable, nullptr, 10));
    return expected == ::getppid() || (expected > 0 && ::kill(expected, 0) == 0);
}

constexpr size_t kCodeBytes = 2;
constexpr size_t kRecordBytes = 84;
static_assert(sizeof(MatrixData) == kRecordBytes);

// Writes value as `count` little-endian bytes at `at`.
size_t putLittle(uint8_t* at, uint64_t value, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        at[i] = static_cast<uint8_t>(value >> (8 * i));
    }
    return count;
}

// The record byte for byte as it is stored, whatever the host's byte order.
std::array<uint8_t, kRecordBytes> recordBytes(const MatrixData& m) {
    std::array<uint8_t, kRecordBytes> bytes{};
    uint8_t* at = bytes.data();
    at += putLittle(at, std::bit_cast<uint32_t>(m.aspect), 4);
    static_assert(offsetof(MatrixData, plane0) == 4 && offsetof(MatrixData, plane2) == 54);
    for (const uint8_t* plane : {m.plane0, m.plane1, m.plane2}) {
        std::memcpy(at, plane, 25);
        at += 25;
    }
    static_assert(offsetof(MatrixData, pad0) == 79 && offsetof(MatrixData, movie) == 80);
    at += putLittle(at, m.pad0, 1);
    at += putLittle(at, m.movie, 2);
    putLittle(at, m.pad1, 2);
    return bytes;
}

bool writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Takes standard output for the answer alone: the returned descriptor is the
// original standard output, and descriptor 1 now leads to standard error, so
// that whatever a library prints cannot corrupt the answer. -1 on failure.
int takeAnswerChannel() {
    const int answer = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (answer < 0) {
        return -1;
    }
    if (::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (null < 0 || ::dup2(null, STDOUT_FILENO) < 0) {
            ::close(answer);
            return -1;
        }
        ::close(null);
    }
    return answer;
}

} // namespace

int main(int argc, char** argv) {
    if (!tieToParent()) {
        return 1;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: framefetch \"<file>\"\n");
        return 2;
    }
    const char* fileName = argv[1];
    // A reader that went away must end the write with an error, not the process.
    std::signal(SIGPIPE, SIG_IGN);
    const int answer = takeAnswerChannel();
    if (answer < 0) {
        std::fprintf(stderr, "framefetch: no standard output: %s\n", std::strerror(errno));
        return 1;
    }

    MatrixData record{};
    int32_t code = coreInit();
    if (code == 0) {
        code = coreMatrixLoad(fileName, &record);
    }
    if (code != 0) {
        std::fprintf(stderr, "framefetch: %s: %s (code %d)\n", fileName, gflGetErrorString(code),
                     static_cast<int>(code));
    }

    std::array<uint8_t, kCodeBytes + kRecordBytes> message{};
    putLittle(message.data(), static_cast<uint16_t>(static_cast<int16_t>(code)), kCodeBytes);
    size_t size = kCodeBytes;
    if (code == 0) {
        const std::array<uint8_t, kRecordBytes> bytes = recordBytes(record);
        std::memcpy(message.data() + kCodeBytes, bytes.data(), bytes.size());
        size += bytes.size();
    }
    const bool written = writeAll(answer, message.data(), size);
    const bool closed = ::close(answer) == 0;
    coreUninit();
    if (!written || !closed) {
        std::fprintf(stderr, "framefetch: cannot write the answer: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}
