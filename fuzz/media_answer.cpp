// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the reader of the media loader's answer. The answer is read from
// the pipe of a real child, so the child here is cat, writing the input as
// its answer: the reader sees the bytes exactly as a damaged or hostile
// framefetch would send them, through the same pipe, time-out and reaping.
#include "gfl/MediaLoader.h"

#include <QByteArray>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

QByteArray answerFile;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = std::getenv("TMPDIR");
    answerFile = QByteArray(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
                 "/dorvane-fuzz-answer-" + QByteArray::number(::getpid());
    std::atexit([] { ::unlink(answerFile.constData()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const int fd = ::open(answerFile.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, data, size) != static_cast<ssize_t>(size) || ::close(fd) != 0) {
        std::abort();
    }
    MatrixData out;
    std::memset(&out, 0xA5, sizeof out);
    MatrixData untouched = out;
    const std::int16_t code =
        GFL::runMediaLoader(QStringLiteral("/bin/cat"), answerFile, 10000, out);

    // What the answer must turn into: fewer than two bytes end without a
    // code, code 0 needs the whole record behind it, and only code 0 writes
    // the record.
    std::int16_t expected = 255;
    if (size >= 2) {
        expected = static_cast<std::int16_t>(data[0] | (data[1] << 8));
        if (expected == 0 && size < 2 + sizeof(MatrixData)) {
            expected = 2;
        }
    }
    if (code != expected) {
        std::fprintf(stderr, "fuzz_media_answer: code %d, expected %d\n", code, expected);
        std::abort();
    }
    const void* record = code == 0 ? static_cast<const void*>(data + 2) : &untouched;
    if (std::memcmp(&out, record, sizeof out) != 0) {
        std::fprintf(stderr, "fuzz_media_answer: record does not match the answer\n");
        std::abort();
    }
    return 0;
}
