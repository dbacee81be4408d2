// SPDX-License-Identifier: GPL-3.0-or-later
// "--uninstall": the data directories and files the program kept go away in
// one file operation.
#pragma once

#include "cache/DataDirectory.h"

#include <QString>

namespace FileOps {

// Moves everything DataDirectory::uninstallTargets names to the trash in one
// request, so that an uninstall run by mistake can still be undone. Runs on
// the main thread after the data directory was selected; dataDirectory
// defaults to the current directory. Throws EFileOperation when the trash
// cannot take something; what it could not take stays where it was.
void uninstall(const DataDirectory::Environment& environment = DataDirectory::Environment::system(),
               const QString& dataDirectory = QString());

} // namespace FileOps
