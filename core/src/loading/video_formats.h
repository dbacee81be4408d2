// SPDX-License-Identifier: GPL-3.0-or-later
// The video containers whose pictures come from frames, and how a file name
// is recognised as one of them.
#pragma once

#include "dorvane/codec.h"

#include <cstdint>

namespace dorvane::loading {

constexpr int32_t kVideoFormatCount = 7;

// Row k of the video table (0 = "avi" ... 6 = "flv"), with its own index.
GflFormatInformation videoFormat(int32_t row);
// The row whose name equals `name` ignoring case, or -1.
int32_t videoFormatByName(const char* name);

// True when the text after the file name's last dot is a video extension
// (ignoring case). A dot in the first character does not count.
bool isVideoFileName(const char* fileName);

} // namespace dorvane::loading
