// SPDX-License-Identifier: GPL-3.0-or-later
// Throughput of the signature comparison over every pair of a collection, the
// way a search compares each picture with every other.
//
//   dorvane-bench-compare [benchmark flags] SIGNATURES
//
// SIGNATURES is a file of 84-byte records (dorvane-bench-load --signatures).
// all_pairs/ compares each record with every later one at threshold 35;
// similar_pairs/ repeats only the pairs found similar, which run through every
// cell. Each is timed for the exported function (through the shared library
// and linked statically) and for the literal comparison.
// Before timing anything, every pair is checked against the literal
// comparison; a difference is printed with both records and ends the program
// with exit code 1.
#include "dorvane/core.h"
#include "signature/matrix.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <array>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t kThreshold = 35;

using CompareFn = int32_t (*)(const MatrixData*, const MatrixData*, uint32_t);

std::vector<MatrixData> gSignatures;
// The pairs found similar at the threshold: the ones that cost most, since
// nothing stops their comparison early.
std::vector<std::pair<uint32_t, uint32_t>> gSimilar;

std::vector<MatrixData> readSignatures(const char* path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size < 0 || size % sizeof(MatrixData) != 0) {
        std::fprintf(stderr, "dorvane-bench-compare: %s is not a file of 84-byte records\n", path);
        std::exit(1);
    }
    std::vector<MatrixData> records(static_cast<size_t>(size) / sizeof(MatrixData));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(records.data()), size);
    if (!in) {
        std::fprintf(stderr, "dorvane-bench-compare: cannot read %s\n", path);
        std::exit(1);
    }
    return records;
}

// The exported function as the program reaches it: through the shared library.
CompareFn sharedCompare() {
    void* library = dlopen(DORVANE_CORE_SHARED, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "dorvane-bench-compare: %s\n", dlerror());
        return nullptr;
    }
    return reinterpret_cast<CompareFn>(dlsym(library, "coreMatrixCompare"));
}

int32_t literal(const MatrixData* a, const MatrixData* b, uint32_t threshold) {
    return dorvane::signature::compareLiteral(*a, *b, threshold);
}

void printRecord(const char* label, size_t index, const MatrixData& m) {
    std::printf("  %s #%zu:", label, index);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&m);
    for (size_t k = 0; k < sizeof(m); ++k) {
        std::printf(" %02x", bytes[k]);
    }
    std::printf("\n");
}

// Every ordered pair (a picture with itself too) at the benchmark's threshold,
// and every unordered pair at a range of thresholds.
bool verify(const std::vector<std::pair<const char*, CompareFn>>& candidates) {
    const std::array<uint32_t, 12> thresholds = {0,  1,  5,   10,  20,   kThreshold,
                                                 50, 75, 100, 101, 1000, UINT32_MAX};
    const size_t n = gSignatures.size();
    uint64_t checked = 0;
    uint64_t over = 0;
    uint64_t similar = 0;
    for (const uint32_t t : thresholds) {
        for (size_t i = 0; i < n; ++i) {
            const size_t first = t == kThreshold ? 0 : i + 1;
            for (size_t j = first; j < n; ++j) {
                const MatrixData& a = gSignatures[i];
                const MatrixData& b = gSignatures[j];
                const int32_t expected = literal(&a, &b, t);
                if (t == kThreshold && i < j) {
                    over += expected == CORE_MATRIX_OVER_THRESHOLD;
                    if (expected <= static_cast<int32_t>(t)) {
                        ++similar;
                        gSimilar.emplace_back(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
                    }
                }
                for (const auto& [name, compare] : candidates) {
                    ++checked;
                    const int32_t got = compare(&a, &b, t);
                    if (got != expected) {
                        std::printf("MISMATCH %s: pair (%zu, %zu) threshold %" PRIu32
                                    ": %d, literal %d\n",
                                    name, i, j, t, got, expected);
                        printRecord("a", i, a);
                        printRecord("b", j, b);
                        return false;
                    }
                }
            }
        }
    }
    const double pairs = static_cast<double>(n) * (n - 1) / 2;
    std::printf("verified: %" PRIu64 " comparisons identical to compareLiteral\n", checked);
    std::printf("pairs at threshold %" PRIu32 ": %.0f, similar %.3f %%, stopped early (%d) "
                "%.1f %%\n",
                kThreshold, pairs, 100.0 * similar / pairs, CORE_MATRIX_OVER_THRESHOLD,
                100.0 * over / pairs);
    return true;
}

void allPairs(benchmark::State& state, CompareFn compare) {
    const MatrixData* s = gSignatures.data();
    const size_t n = gSignatures.size();
    int64_t similar = 0;
    for (auto _ : state) {
        for (size_t i = 0; i < n; ++i) {
            for (size_t j = i + 1; j < n; ++j) {
                similar += compare(&s[i], &s[j], kThreshold) <= static_cast<int32_t>(kThreshold);
            }
        }
        benchmark::DoNotOptimize(similar);
    }
    const auto pairs = static_cast<int64_t>(n * (n - 1) / 2);
    state.SetItemsProcessed(state.iterations() * pairs);
    state.counters["signatures"] = static_cast<double>(n);
    state.counters["pairs"] = static_cast<double>(pairs);
}

void similarPairs(benchmark::State& state, CompareFn compare) {
    const MatrixData* s = gSignatures.data();
    int64_t similar = 0;
    for (auto _ : state) {
        for (const auto& [i, j] : gSimilar) {
            similar += compare(&s[i], &s[j], kThreshold) <= static_cast<int32_t>(kThreshold);
        }
        benchmark::DoNotOptimize(similar);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(gSimilar.size()));
    state.counters["pairs"] = static_cast<double>(gSimilar.size());
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: dorvane-bench-compare [benchmark flags] SIGNATURES\n");
        return 2;
    }
    gSignatures = readSignatures(argv[1]);
    if (gSignatures.size() < 2) {
        std::fprintf(stderr, "dorvane-bench-compare: need at least two signatures\n");
        return 1;
    }

    std::vector<std::pair<const char*, CompareFn>> candidates = {
        {"coreMatrixCompare/static", coreMatrixCompare}};
    if (const CompareFn shared = sharedCompare()) {
        candidates.insert(candidates.begin(), {"coreMatrixCompare/shared", shared});
    }
    if (!verify(candidates)) {
        return 1;
    }

    candidates.emplace_back("compareLiteral", literal);
    for (const auto& [name, compare] : candidates) {
        benchmark::RegisterBenchmark((std::string("all_pairs/") + name).c_str(), allPairs, compare)
            ->Unit(benchmark::kMillisecond);
    }
    if (!gSimilar.empty()) {
        for (const auto& [name, compare] : candidates) {
            benchmark::RegisterBenchmark((std::string("similar_pairs/") + name).c_str(),
                                         similarPairs, compare)
                ->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
