// SPDX-License-Identifier: GPL-3.0-or-later
// Start, stop and version of the library.
#include "codec/errors.h"
#include "codec/formats.h"
#include "codec/vips_runtime.h"
#include "dorvane/core.h"
#include "runtime/cpu_info.h"
#include "runtime/scratch.h"

#include <cstring>
#include <unistd.h>

namespace {

// Stays "Generic" until coreInit has read the processor.
const char* gCpuClass = "Generic";
// Static storage starts zeroed and strncpy writes at most 1023 bytes, so the last byte stays the
// terminator.
char gVersion[1024];

} // namespace

extern "C" {

// The decoders' code is returned, but the scratch slot and processor class are set up whatever it
// is.
int32_t coreInit(void) {
    const int32_t code = dorvane::codec::guarded([] {
        dorvane::codec::startDecoders();
        dorvane::codec::refreshFormats();
    });
    dorvane::runtime::scratchSlotCreate();
    gCpuClass = dorvane::runtime::readCpuInfo().cpuClass;
    return code;
}

void coreUninit(void) {
    dorvane::runtime::scratchSlotRelease();
}

// The class comes from coreInit while the name is read anew on each call; every call overwrites
// the one shared buffer.
const char* coreGetVersion(void) {
    const dorvane::runtime::CpuInfo cpu = dorvane::runtime::readCpuInfo();
    const std::string text = dorvane::runtime::formatVersion(
        dorvane::codec::decodersVersion(), gCpuClass,
        static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)), 0, cpu.name);
    std::strncpy(gVersion, text.c_str(), sizeof(gVersion) - 1);
    return gVersion;
}

} // extern "C"
