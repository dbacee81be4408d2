// SPDX-License-Identifier: GPL-3.0-or-later
// Profiles: copies of the whole settings file saved under a name, as
// "<name>.ini" in the data directory, and loaded back later. The data
// directory is passed in; the program passes its own.
#pragma once

#include "settings/IniFile.h"

#include <QString>
#include <QStringList>

namespace Profiles {

// Raises ESettings with a message for the person when `name` cannot name a
// profile: it is empty, holds '/' or a NUL character, starts with '.' (which
// also refuses "." and ".."), or is "dorvane", the settings file itself.
// Every other name, blanks and all, names the file "<name>.ini".
void checkName(const QString& name);

// "<dataDirectory>/<name>.ini"; raises ESettings as checkName.
QString pathOf(const QString& dataDirectory, const QString& name);

// The profile names: the files "*.ini" of the data directory (not hidden
// ones, not "dorvane.ini"), each without ".ini", in natural order ignoring
// case. Empty when the directory cannot be read.
QStringList list(const QString& dataDirectory);

// Writes the content of `settings` as the profile `name`, replacing one of
// that name; `settings` keeps its own file name. Raises ESettings when the
// name is refused or the file cannot be written.
void save(const IniFile& settings, const QString& dataDirectory, const QString& name);

// Replaces the content of `settings` with the profile `name`, keeping the
// settings' own file name, so that the next save writes the profile's values
// into the settings file. Returns false, changing nothing, when the profile
// is missing or is a folder (it may have gone since it was listed). Raises
// ESettings, changing nothing, when the name is refused or the file cannot
// be read.
bool load(IniFile& settings, const QString& dataDirectory, const QString& name);

} // namespace Profiles
