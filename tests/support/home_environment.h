// SPDX-License-Identifier: GPL-3.0-or-later
// HOME and XDG_DATA_HOME pointed at a test's own folders for the object's
// life, and put back after: files a test sends to the trash land in a trash
// of its own, never in the person's.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

class HomeEnvironment {
public:
    HomeEnvironment(const QString& home, const QString& dataHome)
        : savedHome_(qgetenv("HOME")), savedDataHome_(qgetenv("XDG_DATA_HOME")),
          hadDataHome_(qEnvironmentVariableIsSet("XDG_DATA_HOME")) {
        qputenv("HOME", QFile::encodeName(home));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));
    }
    ~HomeEnvironment() {
        qputenv("HOME", savedHome_);
        if (hadDataHome_) {
            qputenv("XDG_DATA_HOME", savedDataHome_);
        } else {
            qunsetenv("XDG_DATA_HOME");
        }
    }
    HomeEnvironment(const HomeEnvironment&) = delete;
    HomeEnvironment& operator=(const HomeEnvironment&) = delete;

private:
    const QByteArray savedHome_;
    const QByteArray savedDataHome_;
    const bool hadDataHome_;
};
