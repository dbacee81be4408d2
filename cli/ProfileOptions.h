// SPDX-License-Identifier: GPL-3.0-or-later
// --profile: a search that starts from the settings a person keeps for the
// program, a profile or the settings file itself, with the command line's own
// options winning.
#pragma once

#include "Options.h"

#include <QString>

namespace Cli {

// Fills what the command line left open from the profile options.profile
// (empty: the settings file) in dataDirectory: folders (the saved folder
// list, only when no folder was given), threshold, mode, file types, cache
// choices, recursion and thread count. Does nothing without --profile.
// Raises UsageError for a refused profile name, Failure for a profile that
// does not exist or lists no folders. Writes a warning to stderr for values
// it cannot use.
void applyProfile(SearchOptions& options, const QString& dataDirectory);

} // namespace Cli
