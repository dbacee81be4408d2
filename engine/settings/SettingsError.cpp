// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsError.h"

// Copies as ESettings, so a later raise() still throws this type.
std::unique_ptr<Threads::Exception> ESettings::clone() const {
    return std::make_unique<ESettings>(*this);
}

void ESettings::raise() const {
    throw *this;
}
