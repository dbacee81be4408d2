// SPDX-License-Identifier: GPL-3.0-or-later
// The compare window tests use real widgets and real pictures: an
// application object on the offscreen platform and the core library started.
#include "compare/PictureLoad.h"

#include <dorvane/core.h>

#include <QApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // Never reach the developer's desktop session from a test.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/dorvane-test-bus");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (coreInit() != 0) {
        return 1;
    }
    const int result = RUN_ALL_TESTS();
    // Thumbnails still loading use the library.
    waitForPictureLoads(-1);
    QThreadPool::globalInstance()->waitForDone();
    coreUninit();
    return result;
}
