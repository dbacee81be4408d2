// SPDX-License-Identifier: GPL-3.0-or-later
#include "dorvane/core.h"
#include "runtime/cpu_info.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace {

using dorvane::runtime::cpuClassOf;
using dorvane::runtime::formatVersion;
using dorvane::runtime::processorNameOf;

// The table fixes the precedence: ecx bit 6 gives f10h even with other bits set, ecx bit 0 with
// edx bit 26 gives SSE3, edx bit 26 alone gives SSE2, and anything else, such as ecx bit 5 with
// edx bit 25, gives Generic.
TEST(Version, CpuClassFromFeatureBits) {
    struct Case {
        uint32_t ecx;
        uint32_t edx;
        const char* cls;
    };
    const Case cases[] = {
        {1u << 6, 0, "f10h"},   {(1u << 6) | 1u, 1u << 26, "f10h"},
        {1u, 1u << 26, "SSE3"}, {0, 1u << 26, "SSE2"},
        {0, 0, "Generic"},      {1u << 5, 1u << 25, "Generic"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(cpuClassOf(c.ecx, c.edx), c.cls) << c.ecx << "/" << c.edx;
    }
}

TEST(Version, TextNamesClassProcessorsAndProcessor) {
    const char noBrand[48] = {};
    // The vendor text has no terminating NUL, so processorNameOf must read exactly twelve
    // characters; an all-zero brand falls back to it, and a filled brand wins.
    const char vendor[12] = {'G', 'e', 'n', 'u', 'i', 'n', 'e', 'I', 'n', 't', 'e', 'l'};
    EXPECT_EQ(processorNameOf(noBrand, vendor), "GenuineIntel");
    char brand[48] = {};
    std::strcpy(brand, "Some CPU @ 3.00GHz");
    EXPECT_EQ(processorNameOf(brand, vendor), "Some CPU @ 3.00GHz");

    // Layout: a fixed prefix, the library version, the fixed FW 1.3 part, then in parentheses the
    // class, the thread count, the fourth argument after cf0x, and the processor name.
    EXPECT_EQ(formatVersion("libvips 8.14.1", "SSE2", 4, 0, "GenuineIntel"),
              "Core v2.0_Opt-Generic - GFLSDK libvips 8.14.1 - FW 1.3 (SSE2/4 threads/cf0x0; "
              "GenuineIntel)");
}

TEST(Version, TheLibraryReportsItself) {
    const std::string text = coreGetVersion();
    EXPECT_EQ(text.rfind("Core v2.0_Opt-Generic - GFLSDK libvips ", 0), 0u) << text;
    EXPECT_NE(text.find(" - FW 1.3 ("), std::string::npos) << text;
    EXPECT_NE(text.find(" threads/cf0x0; "), std::string::npos) << text;
    EXPECT_EQ(text.back(), ')');
    EXPECT_NE(text.find(std::string("GFLSDK ") + gflGetVersion() + " - "), std::string::npos);
}

TEST(Memory, FunctionsBehaveLikeTheCLibrary) {
    // Each step pins a C-library rule: freeing null does nothing, reallocating null allocates,
    // growing keeps the first bytes, and reallocating to 0 returns null.
    coreFree(nullptr);
    void* block = coreRealloc(nullptr, 16);
    ASSERT_NE(block, nullptr);
    std::memset(block, 0xAB, 16);
    block = coreRealloc(block, 100000);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(static_cast<unsigned char*>(block)[15], 0xAB) << "content survives growing";
    EXPECT_EQ(coreRealloc(block, 0), nullptr);

    auto* zeroed = static_cast<unsigned char*>(coreCalloc(1000, 8));
    ASSERT_NE(zeroed, nullptr);
    for (int i = 0; i < 8000; ++i) {
        ASSERT_EQ(zeroed[i], 0);
    }
    coreFree(zeroed);
    // SIZE_MAX / 2 times 4 overflows size_t, so the product must be refused instead of wrapping to
    // a small block.
    EXPECT_EQ(coreCalloc(SIZE_MAX / 2, 4), nullptr) << "overflowing sizes are refused";
    void* empty = coreAlloc(0);
    EXPECT_NE(empty, nullptr);
    coreFree(empty);
}

// Threads keep making signatures across restarts of the library, as loader
// threads do across searches; the sanitizer build checks that no scratch
// block is used after it was freed or leaked.
TEST(Lifecycle, RestartsWhileWorkerThreadsLive) {
    std::vector<uint8_t> pixels(CORE_MATRIX_PIXELS_BYTES, 77);
    constexpr int kThreads = 4;
    constexpr int kRounds = 3;
    // Latches are single-use, so each round has its own pair: made[r] opens once all four workers
    // have their round-r signature, and restarted[r] opens once the main thread has restarted the
    // library.
    std::latch made[kRounds] = {std::latch(kThreads), std::latch(kThreads), std::latch(kThreads)};
    std::latch restarted[kRounds] = {std::latch(1), std::latch(1), std::latch(1)};
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            for (int r = 0; r < kRounds; ++r) {
                MatrixData m{};
                coreMatrixMake(pixels.data(), &m);
                // Every input pixel is 77, so these sampled entries must read 77 in every round,
                // whichever instance made them.
                if (m.plane0[24] != 77 || m.plane2[0] != 77) {
                    ++wrong;
                }
                made[r].count_down();
                restarted[r].wait();
            }
        });
    }
    // Each restart happens only while all workers are parked on restarted[r], so coreUninit and
    // coreInit never overlap a coreMatrixMake, yet the threads themselves live across all three
    // restarts.
    for (int r = 0; r < kRounds; ++r) {
        made[r].wait();
        coreUninit();
        ASSERT_EQ(coreInit(), 0);
        restarted[r].count_down();
    }
    for (auto& t : threads) {
        t.join();
    }
    EXPECT_EQ(wrong.load(), 0);
}

} // namespace
