// SPDX-License-Identifier: GPL-3.0-or-later
// Files on disk and readable Qt values for the settings tests.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

#include <unistd.h>

// Writes `bytes` as the whole file; fails the test when it cannot.
inline void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The whole file; empty when it cannot be read.
inline QByteArray readBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The names in a directory, hidden ones too, sorted.
inline QStringList entriesOf(const QString& directory) {
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                     QDir::Name);
}

// Permissions do not stop the administrator, so tests of unwritable or
// unreadable files skip themselves when run as root.
inline bool runningAsRoot() {
    return geteuid() == 0;
}

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '{';
    for (const QString& text : list) {
        *out << " \"" << text.toStdString() << '"';
    }
    *out << " }";
}

inline void PrintTo(const QList<int>& list, std::ostream* out) {
    *out << '{';
    for (const int value : list) {
        *out << ' ' << value;
    }
    *out << " }";
}
