// SPDX-License-Identifier: GPL-3.0-or-later
// The core library's life in the program: started when the glue object is
// made, stopped when it goes away.
//
// Threads: make, restart and destroy the glue on the main thread, while no
// loader thread or other user of the core library is working.
#pragma once

#include "Threads/Exceptions.h"

#include <cstdint>

namespace GFL {

// The core library could not start; the message holds its error text.
class ECoreStart : public Threads::Exception {
public:
    ECoreStart(std::int32_t code, SourcePosition where = SourcePosition::here());
    std::int32_t code() const noexcept { return code_; }
    std::unique_ptr<Threads::Exception> clone() const override;
    [[noreturn]] void raise() const override;

private:
    std::int32_t code_;
};

class GFLGlue {
public:
    // coreInit; raises ECoreStart when it reports a code.
    GFLGlue();
    // coreUninit.
    ~GFLGlue();
    GFLGlue(const GFLGlue&) = delete;
    GFLGlue& operator=(const GFLGlue&) = delete;

    // coreUninit, then coreInit: what the program does before every search.
    // Raises ECoreStart when the new start fails (the library is then
    // stopped; the destructor still calls coreUninit, which allows that).
    void restart();
};

} // namespace GFL
