// SPDX-License-Identifier: GPL-3.0-or-later
// The decoders' format table: index, name, description, extensions, and
// whether this build can read and write each format.
#pragma once

#include "dorvane/codec.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace dorvane::codec {

// Looks up which formats the installed decoders serve; called by coreInit.
void refreshFormats();

// One entry of the format list; extensions end at the first null.
GflFormatInformation describeFormat(int32_t index, const char* name, const char* description,
                                    std::span<const char* const> extensions, uint32_t status);

int32_t formatCount();
// Throws 6 for an index outside the table.
GflFormatInformation formatInformation(int32_t index);
// Index of the format with this name (ignoring case), or -1.
int32_t formatIndexByName(const char* name);

// The table index of a decoded picture's format, from the name of the
// decoder that read it and the file's first bytes; -1 when none matches.
int32_t formatIndexOfDecoded(const char* loaderName, const uint8_t* head, size_t headSize);

// How pictures of this format are written: a file suffix that selects the
// encoder, and whether that encoder is ImageMagick's. Throws 10 when the
// format cannot be written.
struct SaveRoute {
    const char* suffix;
    bool magick;
};
SaveRoute saveRoute(int32_t index);

} // namespace dorvane::codec
