// SPDX-License-Identifier: GPL-3.0-or-later
// The one failure of the settings module: a file that cannot be written or
// read, a profile name that is refused, a value that a line cannot hold.
#pragma once

#include "Threads/Exceptions.h"

// The message names what failed and why, ready for a person ("Cannot write
// the settings file /data/dorvane.ini: Permission denied"); the inner message
// is the reason alone.
class ESettings : public Threads::Exception {
public:
    using Threads::Exception::Exception;
    std::unique_ptr<Threads::Exception> clone() const override;
    [[noreturn]] void raise() const override;
};
