// SPDX-License-Identifier: GPL-3.0-or-later
// The review tests use real widgets, so they need an application object;
// the offscreen platform lets them run without a display. Thumbnails come
// from the core library, so the library is started.
#include "review/Thumbnailer.h"

#include <dorvane/core.h>

#include <QApplication>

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
    // Frames closed while loading leave their threads to finish.
    if (!Thumbnailer::waitForAll(std::chrono::minutes(1))) {
        return 1;
    }
    coreUninit();
    return result;
}
