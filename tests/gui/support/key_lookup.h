// SPDX-License-Identifier: GPL-3.0-or-later
// For tests that check a window's language section: a language failure that
// fails the test, and the control a key names, found as the language manager
// finds it (names ignore case, children before grandchildren).
#pragma once

#include "language/LanguageManager.h"

#include <QObject>
#include <QString>

#include <gtest/gtest.h>

namespace KeyLookup {

class NoFailure final : public Language::Failure {
public:
    void showError(const QString& caption, const QString& text) override {
        ADD_FAILURE() << caption.toStdString() << ": " << text.toStdString();
    }
    void exitProcess(int) override { ADD_FAILURE() << "exit"; }
};

inline QObject* findByName(QObject* owner, const QString& name) {
    for (QObject* child : owner->children()) {
        if (child->objectName().compare(name, Qt::CaseInsensitive) == 0) {
            return child;
        }
    }
    for (QObject* child : owner->children()) {
        if (QObject* found = findByName(child, name)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace KeyLookup
