// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSizing.h"

#include <algorithm>
#include <cmath>

namespace WindowSizing {

QSize minimumClientSize(QSize design, double dotsPerInch, QSize workArea) {
    // A non-positive dots-per-inch is read as 96. At 144 the design size 942×694 becomes
    // 1413×1041; a 1280×1000 work area then cuts it to 1280×1000.
    const double scale = dotsPerInch > 0 ? dotsPerInch / 96.0 : 1.0;
    const int width = static_cast<int>(std::lround(design.width() * scale));
    const int height = static_cast<int>(std::lround(design.height() * scale));
    // A work-area side of zero or less sets no limit on that side.
    return {workArea.width() > 0 ? std::min(width, workArea.width()) : width,
            workArea.height() > 0 ? std::min(height, workArea.height()) : height};
}

} // namespace WindowSizing
