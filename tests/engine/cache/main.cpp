// SPDX-License-Identifier: GPL-3.0-or-later
// The tests run on the thread of a QCoreApplication, as the program's start
// does; the engine takes its memory from the core library's heap from the
// first connection on, as after the program's cache initialisation.
#include "cache/SQLite.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    SQLite::SqliteAlloc::install();
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
