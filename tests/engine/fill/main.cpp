// SPDX-License-Identifier: GPL-3.0-or-later
// The tests run on the thread of a QCoreApplication, like the program's main
// thread: Thread::run dispatches events there. The core library is started
// once for the pictures the loader analyses.
#include <dorvane/core.h>

#include <QCoreApplication>

#include <gtest/gtest.h>

bool startPictures(const char* program);

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    if (coreInit() != 0 || !startPictures(argv[0])) {
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    coreUninit();
    return result;
}
