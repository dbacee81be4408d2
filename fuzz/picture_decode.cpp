// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the picture decoders through coreMatrixLoad, the load every search
// makes: the library reads the file, checks its memory budget from the
// header, decodes it reduced, trims its borders and averages its cells.
//
// The library has no entry point for bytes in memory, so each input goes into
// one memory file that the library opens by its /proc/self/fd path; small
// files are read whole and decoded from memory, as on disk.
#include <dorvane/core.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int memoryFile = -1;
std::string memoryFileName;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    memoryFile = ::memfd_create("dorvane-fuzz-picture", MFD_CLOEXEC);
    if (memoryFile < 0 || coreInit() != 0) {
        std::perror("fuzz_picture_decode: start");
        std::abort();
    }
    memoryFileName = "/proc/self/fd/" + std::to_string(memoryFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (::ftruncate(memoryFile, 0) != 0 ||
        ::pwrite(memoryFile, data, size, 0) != static_cast<ssize_t>(size)) {
        std::abort();
    }
    MatrixData out{};
    const int32_t code = coreMatrixLoad(memoryFileName.c_str(), &out);
    // Every answer is one of the documented codes.
    switch (code) {
    case 0:
        if (!(out.aspect > 0.0f) || out.movie != 0) {
            std::abort();
        }
        break;
    case 1:
    case 2:
    case 5:
    case 6:
    case 51:
    case 255:
        break;
    default:
        std::fprintf(stderr, "fuzz_picture_decode: undocumented code %d\n", code);
        std::abort();
    }
    return 0;
}
