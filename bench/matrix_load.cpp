// SPDX-License-Identifier: GPL-3.0-or-later
// Signatures of a list of files, one after the other on the calling thread,
// as one loader thread of the program makes them.
//
//   dorvane-bench-load [--signatures OUT] [--list FILE] [FILE...]
//
// Prints the number of files, failures and the seconds spent in
// coreMatrixLoad over all of them. With --signatures the 84-byte records of
// the files that loaded are written to OUT in input order.
#include "dorvane/core.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: dorvane-bench-load [--signatures OUT] [--list FILE] [FILE...]\n");
    std::exit(2);
}

} // namespace

int main(int argc, char** argv) {
    std::string signatures;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--signatures" || arg == "--list") {
            if (i + 1 >= argc) {
                usage();
            }
            const std::string value = argv[++i];
            if (arg == "--signatures") {
                signatures = value;
                continue;
            }
            std::ifstream list(value);
            if (!list) {
                std::fprintf(stderr, "dorvane-bench-load: cannot read %s\n", value.c_str());
                return 1;
            }
            for (std::string line; std::getline(list, line);) {
                if (!line.empty()) {
                    files.push_back(line);
                }
            }
        } else if (!arg.empty() && arg[0] == '-') {
            usage();
        } else {
            files.push_back(arg);
        }
    }
    if (files.empty()) {
        usage();
    }
    if (coreInit() != 0) {
        std::fprintf(stderr, "dorvane-bench-load: coreInit failed\n");
        return 1;
    }

    std::vector<MatrixData> records;
    records.reserve(files.size());
    int failed = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& file : files) {
        MatrixData record{};
        const int32_t code = coreMatrixLoad(file.c_str(), &record);
        if (code != 0) {
            ++failed;
            std::fprintf(stderr, "dorvane-bench-load: %s: code %d (%s)\n", file.c_str(), code,
                         gflGetErrorString(code));
            continue;
        }
        records.push_back(record);
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    std::printf("files %zu failed %d seconds %.4f\n", files.size(), failed, seconds.count());

    if (!signatures.empty()) {
        std::FILE* out = std::fopen(signatures.c_str(), "wb");
        if (out == nullptr ||
            std::fwrite(records.data(), sizeof(MatrixData), records.size(), out) !=
                records.size() ||
            std::fclose(out) != 0) {
            std::fprintf(stderr, "dorvane-bench-load: cannot write %s\n", signatures.c_str());
            return 1;
        }
    }
    coreUninit();
    return failed == 0 ? 0 : 1;
}
