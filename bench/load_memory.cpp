// SPDX-License-Identifier: GPL-3.0-or-later
// Peak resident memory of one signature load: the process's high-water mark
// after the library has started and again after coreMatrixLoad of one file.
//
//   dorvane-bench-memory FILE
#include "dorvane/core.h"

#include <cstdio>
#include <sys/resource.h>

namespace {

// Linux reports ru_maxrss in KiB.
long maxRssKiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dorvane-bench-memory FILE\n");
        return 2;
    }
    if (coreInit() != 0) {
        std::fprintf(stderr, "dorvane-bench-memory: coreInit failed\n");
        return 1;
    }
    const long before = maxRssKiB();
    MatrixData record{};
    const int32_t code = coreMatrixLoad(argv[1], &record);
    const long after = maxRssKiB();
    std::printf("code %d\n", code);
    std::printf("maxrss_before_kib %ld (%.1f MiB)\n", before, before / 1024.0);
    std::printf("maxrss_after_kib %ld (%.1f MiB)\n", after, after / 1024.0);
    std::printf("load_increase_kib %ld (%.1f MiB)\n", after - before, (after - before) / 1024.0);
    coreUninit();
    return code == 0 ? 0 : 1;
}
