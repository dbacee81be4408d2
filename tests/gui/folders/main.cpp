// SPDX-License-Identifier: GPL-3.0-or-later
// The folder box is a real widget tree: an application object on Qt's
// offscreen platform. The cache's allocation hook goes in before any test
// opens a cache file.
#include "cache/SQLite.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    SQLite::SqliteAlloc::install();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
