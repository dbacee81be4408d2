// SPDX-License-Identifier: GPL-3.0-or-later
// The tests run on the thread of a QCoreApplication, like the program's main
// thread: Thread::run dispatches events there.
#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
