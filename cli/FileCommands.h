// SPDX-License-Identifier: GPL-3.0-or-later
// The commands that look at single files: a file's signature, and the
// difference of two files.
#pragma once

#include "Options.h"

#include <QStringList>

#include <cstdio>

namespace Cli {

// One JSON line per file: file, code, text, and with code 0 aspect, movie and
// the 75 cell values. Returns 0 when every file gave a signature, else 1.
int signatureCommand(const QStringList& files, std::FILE* out);

// Prints the difference of the two files' signatures (101 stands for "more
// than the threshold"). Raises Failure when a file gives no signature.
int compareCommand(const CompareOptions& options, std::FILE* out);

} // namespace Cli
