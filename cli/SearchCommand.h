// SPDX-License-Identifier: GPL-3.0-or-later
// dorvane-cli search: runs the program's search over folders without a
// display and prints every group in display order.
#pragma once

#include "Options.h"

#include <cstdio>

namespace Cli {

// Runs the search; the report goes to `out`, progress and log lines to
// stderr. Returns the exit code: 0 done, 130 aborted by Ctrl+C. Raises
// Failure for what ends the command (no such folder, an unusable cache, a
// failed stage, a missing profile) and UsageError for unknown format names
// and refused profile names.
int searchCommand(SearchOptions options, std::FILE* out);

} // namespace Cli
