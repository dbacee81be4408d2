// SPDX-License-Identifier: GPL-3.0-or-later
// The process's language manager, made from the built-in document for the
// user's locale and installed as the instance every text lookup uses, for
// as long as the scope lives. Main thread, at the start of a program.
#pragma once

#include "language/LanguageManager.h"

#include <QLocale>

class LanguageScope {
public:
    // failure (how an unusable built-in document ends the program) must
    // outlive the scope.
    explicit LanguageScope(Language::Failure& failure)
        : manager_(TLanguageManager::resource(), QLocale::system(), failure) {
        TLanguageManager::setInstance(&manager_);
    }
    ~LanguageScope() { TLanguageManager::setInstance(nullptr); }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

    TLanguageManager& manager() noexcept { return manager_; }

private:
    TLanguageManager manager_;
};
