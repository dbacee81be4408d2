// SPDX-License-Identifier: GPL-3.0-or-later
// The compare window's screenshots: compare-, compare-strip-, compare-full-,
// hint-file- and hint-base- followed by suffix, as PNG files in output.
#pragma once

#include "compare/TFormCompareImages.h"

#include <QString>

// options: the rules as the main window has them in the current language.
bool renderCompareWindows(const QString& suffix, const QString& output,
                          const CompareOptions& options);
