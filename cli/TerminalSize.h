// SPDX-License-Identifier: GPL-3.0-or-later
// The width of the terminal the status line is drawn on, and word when the
// person resizes it.
#pragma once

#include <csignal>

namespace Cli {

// The columns of the terminal on fd (TIOCGWINSZ); without one (a forced
// status line on a pipe) the COLUMNS variable, else 80.
int terminalColumns(int fd);

// Notes SIGWINCH while it exists; the handler before it is restored after.
// One at a time.
class ResizeWatch {
public:
    ResizeWatch();
    ~ResizeWatch();
    ResizeWatch(const ResizeWatch&) = delete;
    ResizeWatch& operator=(const ResizeWatch&) = delete;

    // True once after each resize.
    static bool resized();

private:
    static void noted(int);

    static inline volatile std::sig_atomic_t resized_ = 0;
    struct sigaction previous_ {};
};

} // namespace Cli
