// SPDX-License-Identifier: GPL-3.0-or-later
// How far two decodes of the same files lie apart: reads two signature files
// written by dorvane-bench-load --signatures over the same list and prints the
// comparison value of each pair of records as a histogram; with the list of
// the files, also the names of those that moved by more than 2.
//
//   dorvane-bench-drift BEFORE.sig AFTER.sig [LIST]
#include "dorvane/core.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

std::vector<MatrixData> readRecords(const char* name) {
    std::ifstream in(name, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    std::vector<MatrixData> records(bytes.size() / sizeof(MatrixData));
    for (size_t i = 0; i < records.size(); ++i) {
        std::memcpy(&records[i], bytes.data() + i * sizeof(MatrixData), sizeof(MatrixData));
    }
    return records;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: dorvane-bench-drift BEFORE.sig AFTER.sig [LIST]\n");
        return 2;
    }
    const std::vector<MatrixData> before = readRecords(argv[1]);
    const std::vector<MatrixData> after = readRecords(argv[2]);
    if (before.empty() || before.size() != after.size()) {
        std::fprintf(stderr, "dorvane-bench-drift: %zu and %zu records\n", before.size(),
                     after.size());
        return 1;
    }
    std::vector<std::string> names;
    if (argc == 4) {
        std::ifstream list(argv[3]);
        for (std::string line; std::getline(list, line);) {
            names.push_back(line);
        }
    }
    std::map<int32_t, int> histogram;
    for (size_t i = 0; i < before.size(); ++i) {
        const int32_t value = coreMatrixCompare(&before[i], &after[i], 100);
        ++histogram[value];
        if (value > 2 && i < names.size()) {
            std::printf("  %3d  %s\n", value, names[i].c_str());
        }
    }
    int atMost2 = 0;
    std::printf("  comparison value  files\n");
    for (const auto& [value, files] : histogram) {
        std::printf("  %16d  %5d\n", value, files);
        atMost2 += value <= 2 ? files : 0;
    }
    std::printf("  <= 2: %d of %zu (%.1f %%)\n", atMost2, before.size(),
                100.0 * atMost2 / before.size());
    return 0;
}
