// SPDX-License-Identifier: GPL-3.0-or-later
// A load its caller gave up on stops and leaves the record alone; without a
// flag, or with one that stays clear, it is an ordinary load.
#include "dorvane/core.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

namespace dorvane::test {
namespace {

TEST(CancellableLoad, AGivenUpLoadStopsAndAClearFlagChangesNothing) {
    TempDir dir;
    save(pattern(900, 600), dir / "picture.png");
    const auto file = (dir / "picture.png").string();

    MatrixData plain{};
    ASSERT_EQ(coreMatrixLoad(file.c_str(), &plain), 0);
    int32_t clear = 0;
    MatrixData watched{};
    ASSERT_EQ(coreMatrixLoadCancellable(file.c_str(), &watched, &clear), 0);
    EXPECT_EQ(std::memcmp(&plain, &watched, sizeof(plain)), 0);
    MatrixData unwatched{};
    ASSERT_EQ(coreMatrixLoadCancellable(file.c_str(), &unwatched, nullptr), 0);
    EXPECT_EQ(std::memcmp(&plain, &unwatched, sizeof(plain)), 0);

    int32_t givenUp = 1;
    MatrixData untouched;
    std::memset(&untouched, 0x5A, sizeof(untouched));
    const MatrixData before = untouched;
    EXPECT_EQ(coreMatrixLoadCancellable(file.c_str(), &untouched, &givenUp), 1);
    EXPECT_EQ(std::memcmp(&before, &untouched, sizeof(before)), 0);

    // A flag set by another thread while this one decodes: whichever comes
    // first, the load either finishes with the signature or stops with 1.
    save(pattern(4000, 3000), dir / "large.png");
    int32_t flag = 0;
    std::thread caller([&] { std::atomic_ref<int32_t>(flag).store(1); });
    MatrixData raced{};
    const int32_t code = coreMatrixLoadCancellable((dir / "large.png").c_str(), &raced, &flag);
    caller.join();
    EXPECT_TRUE(code == 0 || code == 1) << code;
}

} // namespace
} // namespace dorvane::test
