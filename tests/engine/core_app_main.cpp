// SPDX-License-Identifier: GPL-3.0-or-later
// The main of the engine test programs that need nothing more: the tests run
// on the thread of a QCoreApplication, which the message channel needs;
// entries live on the core library's heap, so the library is started.
#include <dorvane/core.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    if (coreInit() != 0) {
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    coreUninit();
    return result;
}
