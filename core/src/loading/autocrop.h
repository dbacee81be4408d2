// SPDX-License-Identifier: GPL-3.0-or-later
// Trimming of uniform borders before a picture becomes a signature, so that a
// letterboxed copy matches the original.
#pragma once

#include "dorvane/codec.h"

#include <cstdint>
#include <vector>

namespace dorvane::loading {

struct CropLimits {
    double tolerance; // brightness deviation that still counts as uniform, 0 ... 1
    double run;       // percent of a line that may deviate in one stretch
    double maxCut;    // percent of a side's length that one side may lose
};

// The colour that stands for a line: outliers at either end of the brightness
// order are peeled off until the rest agrees.
GflColor referenceColor(std::vector<GflColor> colors, double tolerance);

// True when no stretch of more than length x run / 100 pixels deviates from
// the line's reference colour by more than the tolerance.
bool isUniformLine(const std::vector<GflColor>& colors, const CropLimits& limits);

// The rectangle left after trimming; each trimmed side keeps one uniform line.
GflRect autoCropRect(const GflBitmap& bitmap, const CropLimits& limits);

} // namespace dorvane::loading
