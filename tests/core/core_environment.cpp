// SPDX-License-Identifier: GPL-3.0-or-later
// Every core test runs with the library started, as the program runs it.
#include "dorvane/core.h"

#include <gtest/gtest.h>

namespace {

class CoreEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_EQ(coreInit(), 0); }
    void TearDown() override { coreUninit(); }
};

// gtest owns registered environments.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CoreEnvironment);

} // namespace
