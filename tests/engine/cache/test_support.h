// SPDX-License-Identifier: GPL-3.0-or-later
// Temporary folders, process state that a test changes and restores, and
// small database helpers shared by the cache tests.
#pragma once

#include "cache/SQLite.h"
#include "language/LanguageManager.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

// Readable Qt strings in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// A fresh folder, removed with everything in it at the end of the test.
class TempFolder {
public:
    TempFolder() { EXPECT_TRUE(dir_.isValid()); }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return dir_.filePath(name); }

private:
    QTemporaryDir dir_;
};

// Puts the current directory back when the test ends.
class CurrentDirectoryGuard {
public:
    CurrentDirectoryGuard() : saved_(QDir::currentPath()) {}
    ~CurrentDirectoryGuard() { QDir::setCurrent(saved_); }

private:
    QString saved_;
};

// Sets (or, with nullopt, removes) an environment variable for the test.
class EnvironmentGuard {
public:
    EnvironmentGuard(const char* name, const std::optional<QByteArray>& value) : name_(name) {
        if (qEnvironmentVariableIsSet(name)) {
            saved_ = qgetenv(name);
        }
        if (value) {
            qputenv(name, *value);
        } else {
            qunsetenv(name);
        }
    }
    ~EnvironmentGuard() {
        if (saved_) {
            qputenv(name_, *saved_);
        } else {
            qunsetenv(name_);
        }
    }
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

private:
    const char* name_;
    std::optional<QByteArray> saved_;
};

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

// The first column of the first row of a query, as an integer or text.
inline std::int64_t queryInt(SQLite::DB& db, const char* sql) {
    SQLite::Stmt statement(db, sql);
    EXPECT_TRUE(statement.step()) << sql;
    return statement.column(0).asInt64();
}

inline QString queryText(SQLite::DB& db, const char* sql) {
    SQLite::Stmt statement(db, sql);
    EXPECT_TRUE(statement.step()) << sql;
    return statement.column(0).asString();
}

// Runs `action` and returns the SQLite::Exception it raised (code 0 and an
// empty message when it raised nothing).
template <class Action>
std::pair<std::int32_t, QString> sqliteFailure(Action action) {
    try {
        action();
    } catch (const SQLite::Exception& failure) {
        return {failure.code(), failure.message()};
    }
    return {0, QString()};
}

// Records what a failed start would show, instead of a box and an exit.
class RecordingFailure final : public Language::Failure {
public:
    void showError(const QString& caption, const QString& text) override {
        this->caption = caption;
        this->text = text;
        ++shown;
    }
    void exitProcess(int code) override { exitCode = code; }

    QString caption;
    QString text;
    int shown = 0;
    std::optional<int> exitCode;
};
