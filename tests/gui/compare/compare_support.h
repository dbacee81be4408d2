// SPDX-License-Identifier: GPL-3.0-or-later
// Shared pieces of the compare window tests: a host that records what the
// window asks of it, and a folder of real pictures with a trash of its own.
#pragma once

#include "home_environment.h"

#include "Threads/Exceptions.h"
#include "compare/CompareHost.h"
#include "model/Results.h"
#include <optional>

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '[' << list.join(QStringLiteral(" | ")).toStdString() << ']';
}

class RecordingHost final : public CompareHost {
public:
    void inform(const QString& text) override { informed.append(text); }
    void logLine(const QString& text) override { logged.append(text); }
    void openFile(const OpenFileRequest& request) override { opened.append(request.fileName); }
    void reportError(const Threads::Exception& error) override { errors.append(error.message()); }

    QStringList informed;
    QStringList logged;
    QStringList opened;
    QStringList errors;
};

// A folder of copies of the test pictures, with HOME and XDG_DATA_HOME inside
// it, so that deleting to the trash never reaches the person's trash.
class CompareFolder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.isValid());
        home_ = temp_.path() + "/home";
        pics_ = home_ + "/pics";
        dataHome_ = home_ + "/.local/share";
        ASSERT_TRUE(QDir().mkpath(pics_));
        ASSERT_TRUE(QDir().mkpath(dataHome_));
        homeEnvironment_.emplace(home_, dataHome_);
        ASSERT_TRUE(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                        .startsWith(temp_.path()));
    }

    void TearDown() override {
        // A test may have made a folder read-only; the temporary folder must go.
        QFile::setPermissions(pics_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        homeEnvironment_.reset();
    }

    // A copy of tests/data/<picture> named name in the folder, with its entry.
    TMatrix& picture(const QString& source, const QString& name) {
        const QString path = pics_ + "/" + name;
        EXPECT_TRUE(QFile::copy(QStringLiteral(DORVANE_TEST_DATA "/") + source, path));
        TMatrix& entry = entries_.emplace_back();
        entry.setPath(path);
        entry.valid = 1;
        return entry;
    }

    QStringList trashed() const {
        return QDir(dataHome_ + "/Trash/files").entryList(QDir::Files | QDir::Hidden);
    }

    static QByteArray contents(const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir temp_;
    QString home_;
    QString pics_;
    QString dataHome_;
    std::optional<HomeEnvironment> homeEnvironment_;
    std::deque<TMatrix> entries_; // stable addresses
    RecordingHost host_;
};
