/*
 * Checks that the library starts with code 0 and shuts down.
 */
#include "dorvane/core.h"
#include <gtest/gtest.h>
TEST(Smoke, Init) { EXPECT_EQ(coreInit(), 0); coreUninit(); }
