// SPDX-License-Identifier: GPL-3.0-or-later
// The comparison stage of a search over many signatures, run as the driver
// runs it: a finished MatrixList, TThreadPrefetcher::run() on the thread of a
// QCoreApplication, and a receiver that answers every group with "go on".
//
//   dorvane-bench-compare-engine [--count N] [--threshold T] [--threads K]
//                                [--plain] [--seed S] SIGNATURES
//
// SIGNATURES is a file of 84-byte records of real pictures
// (dorvane-bench-load --signatures). The N entries are made from them: each
// is a blend of two real signatures in a random proportion, mirrored left to
// right in half of the cases and top to bottom in a quarter, with a shift per
// plane of up to 20 and noise of up to 8 per cell, so that most entries are
// pictures of their own; 2 % are near copies (noise up to 2) of an earlier
// entry, the duplicates a search is for. Entries lie in folders of 1000. --plain compares every
// pair instead of skipping those that provably differ too much. Prints one "name: value" line per
// figure.
#include "messages/MessageChannel.h"
#include "messages/MessageReceiver.h"
#include "search/CompCube.h"
#include "search/DirComparator.h"
#include "search/MatrixList.h"
#include "model/Results.h"

#include <dorvane/core.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

// How entries are made from the real signatures (see the top of the file).
constexpr int kCopyPercent = 2;
int kShift = 20;
int kNoise = 8;

struct Options {
    std::size_t count = 100000;
    std::uint32_t threshold = 35;
    std::int32_t threads = 2;
    bool plain = false;
    unsigned seed = 1;
    std::string signatures;
};

[[noreturn]] void usage() {
    std::fprintf(stderr, "usage: dorvane-bench-compare-engine [--count N] [--threshold T] "
                         "[--threads K] [--plain] [--seed S] SIGNATURES\n");
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options options;
    for (int k = 1; k < argc; ++k) {
        const std::string arg = argv[k];
        auto next = [&]() -> std::string {
            if (k + 1 >= argc) {
                usage();
            }
            return argv[++k];
        };
        if (arg == "--count") {
            options.count = std::stoul(next());
        } else if (arg == "--threshold") {
            options.threshold = static_cast<std::uint32_t>(std::stoul(next()));
        } else if (arg == "--threads") {
            options.threads = std::stoi(next());
        } else if (arg == "--shift") {
            kShift = std::stoi(next());
        } else if (arg == "--noise") {
            kNoise = std::stoi(next());
        } else if (arg == "--plain") {
            options.plain = true;
        } else if (arg == "--seed") {
            options.seed = static_cast<unsigned>(std::stoul(next()));
        } else if (!arg.empty() && arg[0] != '-' && options.signatures.empty()) {
            options.signatures = arg;
        } else {
            usage();
        }
    }
    if (options.signatures.empty()) {
        usage();
    }
    return options;
}

std::vector<MatrixData> readSignatures(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (size <= 0 || size % static_cast<std::streamoff>(sizeof(MatrixData)) != 0) {
        std::fprintf(stderr, "%s is not a file of 84-byte records\n", path.c_str());
        std::exit(1);
    }
    std::vector<MatrixData> records(static_cast<std::size_t>(size) / sizeof(MatrixData));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(records.data()), size);
    // Only still pictures take part.
    std::erase_if(records, [](const MatrixData& m) { return m.movie != 0; });
    return records;
}

std::vector<MatrixData> derive(const std::vector<MatrixData>& bases, std::size_t count,
                               unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> base(0, bases.size() - 1);
    std::uniform_real_distribution<double> weight(0.0, 1.0);
    auto within = [&random](int spread) {
        return std::uniform_int_distribution<int>(-spread, spread)(random);
    };
    std::uniform_int_distribution<int> percent(0, 99);
    std::vector<MatrixData> out;
    out.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        const bool copy = k > 0 && percent(random) < kCopyPercent;
        const MatrixData& a =
            copy ? out[std::uniform_int_distribution<std::size_t>(0, k - 1)(random)]
                 : bases[base(random)];
        const MatrixData& b = bases[base(random)];
        const double w = copy ? 0.0 : weight(random);
        const int noise = copy ? 2 : kNoise;
        // Mirror images of the blend: the grid read left to right or right to
        // left, top down or bottom up.
        const bool mirrorColumns = !copy && percent(random) < 50;
        const bool mirrorRows = !copy && percent(random) < 25;
        MatrixData m = a;
        m.aspect = w < 0.5 ? a.aspect : b.aspect;
        const std::uint8_t* pa[3] = {a.plane0, a.plane1, a.plane2};
        const std::uint8_t* pb[3] = {b.plane0, b.plane1, b.plane2};
        std::uint8_t* pm[3] = {m.plane0, m.plane1, m.plane2};
        for (int p = 0; p < 3; ++p) {
            const int shift = copy ? 0 : within(kShift);
            for (int cell = 0; cell < 25; ++cell) {
                const int row = mirrorRows ? 4 - cell / 5 : cell / 5;
                const int column = mirrorColumns ? 4 - cell % 5 : cell % 5;
                const int from = row * 5 + column;
                const double blended = (1.0 - w) * pa[p][from] + w * pb[p][from];
                const int value = static_cast<int>(blended + 0.5) + shift + within(noise);
                pm[p][cell] = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
            }
        }
        out.push_back(m);
    }
    return out;
}

// Answers every group with "go on" and counts; everything else is dropped.
class CountingReceiver : public MessageReceiver {
public:
    std::size_t groups = 0;
    std::size_t matches = 0;

    void logLine(const QString&) override {}
    void progressReset(std::int64_t) override {}
    void progressStep(std::int64_t, bool) override {}
    std::int32_t queryPriority() override { return 0; }
    std::int32_t showGroup(std::shared_ptr<TPerformInfo> group) override {
        ++groups;
        matches += group->matches.size();
        return 1;
    }
    void statusText(const QString&) override {}
    void brokenFile(const QString&) override {}
    void openFile(const OpenFileRequest&) override {}
    bool question(const QString&, const QString&) override { return true; }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const Options options = parse(argc, argv);
    if (coreInit() != 0) {
        return 1;
    }
    const std::vector<MatrixData> bases = readSignatures(options.signatures);
    if (bases.empty()) {
        std::fprintf(stderr, "no still-picture signatures in %s\n", options.signatures.c_str());
        return 1;
    }
    CountingReceiver receiver;
    MessageChannel::Installation installed(receiver);

    DirComparator::Normal comparator;
    MatrixList list(comparator);
    {
        const std::vector<MatrixData> signatures = derive(bases, options.count, options.seed);
        list.reserve(signatures.size());
        for (std::size_t k = 0; k < signatures.size(); ++k) {
            auto entry = std::make_unique<TMatrix>();
            entry->setPath(QStringLiteral("/bench/d%1/img%2.jpg").arg(k / 1000).arg(k));
            entry->valid = 1;
            entry->matrix = signatures[k];
            list.add(std::move(entry));
        }
    }
    list.finish();

    const auto start = std::chrono::steady_clock::now();
    TThreadPrefetcher prefetcher(list, 0, options.threshold, 0, options.threads);
    prefetcher.setPruning(!options.plain);
    prefetcher.run();
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;

    std::printf("entries: %zu\n", list.count());
    std::printf("base signatures: %zu\n", bases.size());
    std::printf("threshold: %u\n", options.threshold);
    std::printf("threads: %d\n", options.threads);
    std::printf("pruning: %s\n", options.plain ? "off" : "on");
    std::printf("groups: %zu\n", receiver.groups);
    std::printf("matches: %zu\n", receiver.matches);
    std::printf("seconds: %.2f\n", seconds.count());
    list.clear();
    coreUninit();
    return 0;
}
