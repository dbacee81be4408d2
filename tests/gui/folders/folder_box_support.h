// SPDX-License-Identifier: GPL-3.0-or-later
// A folder box over real folders in a temporary directory.
#pragma once

#include "folders/TFolderBox.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QListWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

class FolderBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp.isValid());
        box.resize(480, 320);
        box.show();
    }

    // Makes the folder (with its parents) below the temporary directory and
    // returns its path.
    QString folder(const QString& relative) {
        const QString path = temp.path() + QLatin1Char('/') + relative;
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }

    template <class T>
    T* child(const char* name) {
        T* found = box.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QListWidget* list() { return child<QListWidget>("Folders"); }

    // The texts of the list's rows.
    QStringList rows() {
        QStringList texts;
        for (int row = 0; row < list()->count(); ++row) {
            texts << list()->item(row)->text();
        }
        return texts;
    }

    void select(const QStringList& folders) {
        list()->clearSelection();
        for (int row = 0; row < list()->count(); ++row) {
            QListWidgetItem* item = list()->item(row);
            item->setSelected(folders.contains(item->text()));
        }
    }

    QTemporaryDir temp;
    TFolderBox box;
};
