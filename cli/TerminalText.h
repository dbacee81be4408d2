// SPDX-License-Identifier: GPL-3.0-or-later
// File names as the text output shows them, so that a name cannot drive the
// person's terminal.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

namespace Cli {

// A name (UTF-8 bytes) unchanged when it holds no control character (C0,
// DEL, C1) and no byte that is not UTF-8; otherwise the whole name in bash's
// $'...' quoting, as `ls` writes such names: \n \t \r \a \b \e \f \v, \\ and
// \' by name, every other such byte as \ooo (octal). Pasted into bash the
// quoted form gives the original bytes back. A name that itself starts with
// $' is quoted too, so the form is never ambiguous.
QByteArray terminalSafe(QByteArrayView name);

} // namespace Cli
