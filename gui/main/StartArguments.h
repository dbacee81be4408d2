// SPDX-License-Identifier: GPL-3.0-or-later
// What the command line asks of the program: the uninstall clean-up instead of
// the window, or folders for the folder list (as a desktop menu entry passes
// them with %F, or as file:// addresses).
#pragma once

#include <QString>
#include <QStringList>

struct StartArguments {
    bool uninstall = false; // "--uninstall" anywhere, in any case
    QStringList folders;    // absolute paths, in the order given
};

// Reads `arguments` (without the program's name). Relative paths are taken
// against `workingDirectory`, the directory the program was started in (the
// data directory is the current one by the time the window exists). Other
// options ("-x", "--x") and addresses other than file:// are ignored; whether
// a path is a folder is the folder list's business.
StartArguments parseStartArguments(const QStringList& arguments, const QString& workingDirectory);
