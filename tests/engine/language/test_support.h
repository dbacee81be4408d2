// SPDX-License-Identifier: GPL-3.0-or-later
// Shared pieces of the language tests.
#pragma once

#include "language/LanguageManager.h"

#include <QStringList>

#include <memory>
#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// Records what the manager does on a fatal failure instead of ending the
// test process.
class RecordingFailure final : public Language::Failure {
public:
    void showError(const QString& caption, const QString& text) override {
        calls << QStringLiteral("show:") + caption + QStringLiteral("|") + text;
    }
    void exitProcess(int code) override { calls << QStringLiteral("exit:%1").arg(code); }

    QStringList calls;
};

inline QLocale germanLocale() {
    return QLocale(QLocale::German, QLocale::Germany);
}
inline QLocale englishLocale() {
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

// A manager over the built-in document, started for `locale`.
inline std::unique_ptr<TLanguageManager> builtInManager(const QLocale& locale) {
    RecordingFailure failure;
    auto manager =
        std::make_unique<TLanguageManager>(TLanguageManager::resource(), locale, failure);
    return failure.calls.isEmpty() ? std::move(manager) : nullptr;
}
