// SPDX-License-Identifier: GPL-3.0-or-later
// The loading functions of the C interface.
#include "codec/cancel.h"
#include "codec/decoder.h"
#include "codec/errors.h"
#include "codec/formats.h"
#include "codec/resample.h"
#include "dorvane/core.h"
#include "loading/hsv.h"
#include "loading/loaders.h"
#include "loading/video_formats.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

using namespace dorvane;
using codec::CodecError;
using codec::guarded;

namespace {

// Runs a loader that hands out a picture: *out gets it on success and null on
// any failure.
template <class F>
int32_t loadInto(GflBitmap** out, F&& load) noexcept {
    // A null out is rejected before anything is loaded. *out is cleared first, so any failure
    // leaves it null, and ownership passes to the caller only through release after load has
    // returned.
    if (out == nullptr) {
        return GFL_ERROR_BAD_PARAMETERS;
    }
    *out = nullptr;
    return guarded([&] { *out = load().release(); });
}

// The file descriptor travels in the opaque handle. write may take fewer bytes than asked, so the
// loop repeats until all are written. A call interrupted by a signal is retried. An error or a
// zero-byte write returns -1; success returns size.
int64_t writeFd(void* handle, const void* buffer, int64_t size) {
    const int fd = static_cast<int>(reinterpret_cast<intptr_t>(handle));
    const auto* from = static_cast<const uint8_t*>(buffer);
    int64_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, from + done, static_cast<size_t>(size - done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return -1;
        }
        done += n;
    }
    return done;
}

int64_t tellFd(void* handle) {
    return ::lseek(static_cast<int>(reinterpret_cast<intptr_t>(handle)), 0, SEEK_CUR);
}

// origin goes to lseek unchanged, so it must use the SEEK_SET, SEEK_CUR and SEEK_END values.
// Returns 0 on success and -1 on failure, not the new offset.
int64_t seekFd(void* handle, int64_t offset, int32_t origin) {
    return ::lseek(static_cast<int>(reinterpret_cast<intptr_t>(handle)), offset, origin) < 0 ? -1
                                                                                             : 0;
}

// Writes a picture file without ever leaving a half-written file in place of
// an existing one: the picture goes to a temporary file beside the target,
// which replaces the target only once it is complete and on disk.
void saveFile(const char* fileName, const GflBitmap& bitmap, const GflSaveParams& params) {
    // mkstemp replaces the six X's in temp itself and creates the file beside the target, so the
    // final rename stays within one file system.
    std::string temp = std::string(fileName) + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        throw CodecError(GFL_ERROR_FILE_OPEN);
    }
    struct stat existing {};
    // A replaced file keeps its permission bits; a new file gets 0644. fchmod sets these exactly,
    // without applying the umask.
    const mode_t mode = ::stat(fileName, &existing) == 0 ? existing.st_mode & 07777 : 0644;
    GflSaveParams p = params;
    // A copy of the parameters, so all writes go to the temporary descriptor and the caller's
    // callbacks stay untouched.
    p.callbacks.write = writeFd;
    p.callbacks.tell = tellFd;
    p.callbacks.seek = seekFd;
    const int32_t code = guarded([&] {
        codec::save(bitmap, p, reinterpret_cast<void*>(static_cast<intptr_t>(fd)));
        // The fsync makes sure the contents are on disk before rename can make them visible under
        // the target's name.
        if (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0) {
            throw CodecError(GFL_ERROR_FILE_WRITE);
        }
    });
    // The descriptor is closed whatever the outcome. A failed close counts as a write failure.
    const bool closed = ::close(fd) == 0;
    // rename runs only when saving, syncing and closing all succeeded. Otherwise the temporary
    // file is removed, and the save's own error code wins over the generic write error.
    if (code != GFL_NO_ERROR || !closed || ::rename(temp.c_str(), fileName) != 0) {
        ::unlink(temp.c_str());
        throw CodecError(code != GFL_NO_ERROR ? code : GFL_ERROR_FILE_WRITE);
    }
}

} // namespace

extern "C" {

int32_t coreMatrixLoad(const char* fileName, MatrixData* out) {
    return coreMatrixLoadCancellable(fileName, out, nullptr);
}

// A cancel flag that is already set returns before any file is opened. A CodecError yields its own
// code, and anything else thrown yields the unknown-error code.
int32_t coreMatrixLoadCancellable(const char* fileName, MatrixData* out, const int32_t* cancel) {
    if (out == nullptr) {
        return GFL_ERROR_BAD_PARAMETERS;
    }
    try {
        const codec::CancelScope scope(cancel);
        codec::throwIfCancelled();
        loading::matrixLoad(fileName, *out);
        return GFL_NO_ERROR;
    } catch (const CodecError& e) {
        return e.code();
    } catch (...) {
        return GFL_UNKNOWN_ERROR;
    }
}

int32_t gflLoadOverlayDV(const char* fileName, int32_t boxWidth, int32_t boxHeight, GflBitmap** out,
                         const GflLoadParams* params, GflFileInformation* info) {
    return loadInto(
        out, [&] { return loading::loadOverlay(fileName, boxWidth, boxHeight, params, info); });
}

int32_t gflLoadBitmapDV(const char* fileName, GflBitmap** out, const GflLoadParams* params,
                        GflFileInformation* info) {
    return loadInto(out, [&] { return loading::loadBitmap(fileName, params, info); });
}

int32_t gflLoadThumbnailDV(const char* fileName, int32_t boxWidth, int32_t boxHeight,
                           GflBitmap** out, const GflLoadParams* params, GflFileInformation* info) {
    return loadInto(
        out, [&] { return loading::loadThumbnail(fileName, boxWidth, boxHeight, params, info); });
}

int32_t gflSaveBitmapDV(const char* fileName, const GflBitmap* bitmap,
                        const GflSaveParams* params) {
    // An empty name is rejected here, before saveFile creates a temporary file.
    if (fileName == nullptr || *fileName == '\0' || params == nullptr) {
        return GFL_ERROR_BAD_PARAMETERS;
    }
    return guarded([&] {
        codec::checkBitmap(bitmap);
        saveFile(fileName, *bitmap, *params);
    });
}

// flags is ignored. With dst, the result is a new picture and src is left unchanged. Without dst,
// src is resized in place: it takes the new pixels, while its type, origin and resolution stay as
// they were.
int32_t gflResizeDV(GflBitmap* src, GflBitmap** dst, int32_t width, int32_t height, uint32_t method,
                    uint32_t /*flags*/) {
    if (dst != nullptr) {
        *dst = nullptr;
    }
    return guarded([&] {
        codec::checkBitmap(src);
        codec::BitmapPtr resized = codec::resample(*src, width, height, method);
        if (dst != nullptr) {
            *dst = resized.release();
            return;
        }
        // A swap, not a copy: src's old pixel buffer moves into resized and is released with it
        // when the lambda ends.
        std::swap(src->data, resized->data);
        src->width = resized->width;
        src->height = resized->height;
        src->bytesPerLine = resized->bytesPerLine;
    });
}

int32_t gflAutoCropDV(GflBitmap* bitmap, GflBitmap** out, uint8_t tolerance, uint8_t run,
                      uint8_t maxCut) {
    if (out != nullptr) {
        *out = nullptr;
    }
    if (bitmap == nullptr) {
        return GFL_ERROR_BAD_BITMAP;
    }
    // tolerance arrives in percent and becomes 0 to 1 (10 gives 0.1). run and maxCut stay
    // percentages.
    const loading::CropLimits limits{tolerance / 100.0, static_cast<double>(run),
                                     static_cast<double>(maxCut)};
    return guarded([&] {
        codec::checkBitmap(bitmap);
        // Without out, the caller's picture is cropped in place. With out, a clone is cropped and
        // the original is left untouched.
        if (out == nullptr) {
            loading::autoCrop(*bitmap, limits);
            return;
        }
        codec::BitmapPtr copy = codec::cloneBitmap(*bitmap);
        loading::autoCrop(*copy, limits);
        *out = copy.release();
    });
}

// A null picture or one without pixels is ignored; this function reports no error.
void gflRGB2HSVDV(GflBitmap* bitmap) {
    if (bitmap != nullptr && bitmap->data != nullptr) {
        loading::convertToHsv(*bitmap);
    }
}

int32_t gflGetNumberOfFormatDV(void) {
    return codec::formatCount() + loading::kVideoFormatCount;
}

int32_t gflGetFormatInformationByIndexDV(int32_t index, GflFormatInformation* info) {
    if (info == nullptr) {
        return GFL_ERROR_BAD_PARAMETERS;
    }
    return guarded([&] {
        if (index >= 0 && index < codec::formatCount()) {
            *info = codec::formatInformation(index);
            return;
        }
        // Past the decoders' formats the video rows follow, last row first.
        const int32_t row = codec::formatCount() + loading::kVideoFormatCount - 1 - index;
        if (index < 0 || row < 0 || row >= loading::kVideoFormatCount) {
            throw CodecError(GFL_ERROR_UNKNOWN_FORMAT);
        }
        *info = loading::videoFormat(row);
    });
}

int32_t gflGetFormatInformationByNameDV(const char* name, GflFormatInformation* info) {
    if (info == nullptr) {
        return GFL_ERROR_BAD_PARAMETERS;
    }
    return guarded([&] {
        // A name known to the decoders wins over a video format of the same name.
        if (const int32_t index = codec::formatIndexByName(name); index >= 0) {
            *info = codec::formatInformation(index);
        } else if (const int32_t row = loading::videoFormatByName(name); row >= 0) {
            *info = loading::videoFormat(row);
        } else {
            throw CodecError(GFL_ERROR_UNKNOWN_FORMAT);
        }
    });
}

} // extern "C"
