// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Blurred: a copy that differs from its original by a little, not 0.
enum class Variant { Smaller, Recompressed, Framed, Blurred };

bool startVariants(const char* program);
// Writes a variant of the picture `source` to `target` (its extension picks
// the format).
bool writeVariant(const std::string& source, const std::string& target, Variant variant);

// The longest side of the picture encoded in bytes, or 0 when libvips cannot
// decode it.
int decodedLongestSide(const std::string& bytes);
