// SPDX-License-Identifier: GPL-3.0-or-later
#include "TerminalSize.h"

#include <QtGlobal>

#include <sys/ioctl.h>

namespace Cli {

// Asks the terminal first; a failed ioctl or a zero width falls back to COLUMNS, taken only when
// it parses as a positive integer, so COLUMNS=0 or an unset variable gives 80.
int terminalColumns(int fd) {
    winsize size{};
    if (::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    bool ok = false;
    const int columns = qEnvironmentVariableIntValue("COLUMNS", &ok);
    return ok && columns > 0 ? columns : 80;
}

ResizeWatch::ResizeWatch() {
    struct sigaction action {};
    action.sa_handler = &ResizeWatch::noted;
    // Reads and writes of the search's threads go on across a resize.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    // The disposition in force before is kept in previous_ so the destructor can put it back.
    sigaction(SIGWINCH, &action, &previous_);
}

ResizeWatch::~ResizeWatch() {
    sigaction(SIGWINCH, &previous_, nullptr);
}

// Reads and resets the flag, so two resizes between calls give a single true.
bool ResizeWatch::resized() {
    if (resized_ == 0) {
        return false;
    }
    resized_ = 0;
    return true;
}

void ResizeWatch::noted(int) {
    resized_ = 1;
}

} // namespace Cli
