// SPDX-License-Identifier: GPL-3.0-or-later
// An administrator's update file, "update.ini" in the program's folder,
// merged into the settings once per change of the file. The program calls it
// first whenever it loads the settings into the window.
#pragma once

#include "settings/Settings.h"

#include <QString>

namespace UpdateMerge {

inline const QString FileName = QStringLiteral("update.ini");

// "<programDirectory>/update.ini".
QString pathIn(const QString& programDirectory);

// Merges `updateFile` into `settings` when it is a readable file modified
// after the stored update stamp (seconds since 1970): every entry whose value
// differs from the setting (compared exactly; a missing setting counts as
// empty) is copied. Then the stamp becomes the current time, or the file's
// modification time when that lies in the future so that the same file is
// not merged again, and the settings file is written.
// Returns true when a value changed; the caller then tells the person. A
// missing, unreadable or already merged file changes nothing and returns
// false. Raises ESettings when the settings file cannot be written; the
// merged values stay in memory.
bool merge(Settings& settings, const QString& updateFile);

} // namespace UpdateMerge
