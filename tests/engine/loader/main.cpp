// SPDX-License-Identifier: GPL-3.0-or-later
// The tests run on the thread of a QCoreApplication, which dispatches the
// messages the loaders send; the core library lives as long as the program's
// glue object keeps it.
#include "gfl/GFLGlue.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    GFL::GFLGlue glue;
    return RUN_ALL_TESTS();
}
