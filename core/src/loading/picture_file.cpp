// SPDX-License-Identifier: GPL-3.0-or-later
#include "loading/picture_file.h"

#include "codec/errors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvane::loading {
namespace {

// The descriptor travels in the decoder's opaque handle as an integer; input() packs it this way
// and every callback unpacks it here.
int descriptor(void* handle) {
    return static_cast<int>(reinterpret_cast<intptr_t>(handle));
}

// A read cut short by a signal is retried; any other result goes back to the decoder unchanged,
// including 0 at end of file and -1 on error.
int64_t readFd(void* handle, void* buffer, int64_t size) {
    for (;;) {
        const ssize_t got = ::read(descriptor(handle), buffer, static_cast<size_t>(size));
        if (got >= 0 || errno != EINTR) {
            return got;
        }
    }
}

int64_t tellFd(void* handle) {
    return ::lseek(descriptor(handle), 0, SEEK_CUR);
}

// Reports only success (0) or failure (-1), not the new offset; the assert lets origin pass
// straight through to lseek.
int64_t seekFd(void* handle, int64_t offset, int32_t origin) {
    static_assert(GFL_SEEK_SET == SEEK_SET && GFL_SEEK_CUR == SEEK_CUR && GFL_SEEK_END == SEEK_END);
    return ::lseek(descriptor(handle), offset, origin) < 0 ? -1 : 0;
}

// Reads exactly size bytes or fails.
bool readAll(int fd, uint8_t* to, size_t size) {
    while (size > 0) {
        const ssize_t got = ::read(fd, to, size);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // A 0 means the file ended before the size fstat gave, which counts as a failure just like
        // a read error.
        if (got <= 0) {
            return false;
        }
        to += got;
        size -= static_cast<size_t>(got);
    }
    return true;
}

} // namespace

PictureFile::PictureFile(const char* fileName) {
    // Non-blocking so that a FIFO or device named like a picture cannot hang
    // the open; such files are refused right after.
    fd_ = ::open(fileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        throw codec::CodecError(GFL_ERROR_FILE_OPEN);
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw codec::CodecError(GFL_ERROR_FILE_OPEN);
    }
    size_ = st.st_size;
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    // Only files of at least 1 byte and below kReadWholeBelow are read here. Closing the
    // descriptor afterwards is what makes inMemory() true, while empty and larger files keep it
    // open for streaming.
    if (size_ > 0 && size_ < kReadWholeBelow) {
        bytes_.resize(static_cast<size_t>(size_));
        const bool complete = readAll(fd_, bytes_.data(), bytes_.size());
        ::close(fd_);
        fd_ = -1;
        if (!complete) {
            throw codec::CodecError(GFL_ERROR_FILE_OPEN);
        }
    }
}

PictureFile::~PictureFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

// The memory input points into bytes_, so this object must outlive the decode.
codec::Input PictureFile::input() {
    if (inMemory()) {
        return codec::MemoryInput{bytes_.data(), bytes_.size()};
    }
    return codec::StreamInput{reinterpret_cast<void*>(static_cast<intptr_t>(fd_))};
}

void PictureFile::addCallbacks(GflLoadParams& params) const {
    params.callbacks.read = readFd;
    params.callbacks.tell = tellFd;
    params.callbacks.seek = seekFd;
}

} // namespace dorvane::loading
