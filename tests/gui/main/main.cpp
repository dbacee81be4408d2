// SPDX-License-Identifier: GPL-3.0-or-later
// The main window is a real widget tree on Qt's offscreen platform, under the
// program's own application object (so a failure in an event handler is
// reported, not fatal), with the built-in language document in English.
// Home, trash and settings folders point into a temporary directory, so that
// files the tests delete never reach the person's trash.
#include "DorvaneApplication.h"
#include "test_support.h"

#include "cache/SQLite.h"
#include "language/LanguageManager.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QTemporaryDir home;
    if (!home.isValid()) {
        return 1;
    }
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    // As on every desktop, the data folder exists (the trash lives in it).
    QDir().mkpath(home.path() + QStringLiteral("/data"));

    SQLite::SqliteAlloc::install();
    DorvaneApplication app(argc, argv);
    app.setReport([](const QString& text) { MainTest::reportedFailures() << text; });
    MainTest::RecordingFailure failure;
    TLanguageManager manager(TLanguageManager::resource(), QLocale(QLocale::English), failure);
    TLanguageManager::setInstance(&manager);
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    TLanguageManager::setInstance(nullptr);
    return result;
}
