// SPDX-License-Identifier: GPL-3.0-or-later
#include "loading/autocrop.h"

#include "codec/picture.h"

#include <algorithm>
#include <cstdlib>

namespace dorvane::loading {
namespace {

// With byte channels the sum runs from 0 to 765, the divisor that deviation uses.
int brightness(const GflColor& c) {
    return c.red + c.green + c.blue;
}

// Alpha is ignored, so colours that differ only in alpha count as the same.
bool sameColor(const GflColor& a, const GflColor& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The brightness difference as a fraction of the full range. Example: sums 600 and 300 give 300 /
// 765 = 0.39.
double deviation(int sum, int referenceSum) {
    return std::abs(sum - referenceSum) / 765.0;
}

// Counts uniform lines from `first` on in steps of `step`, at most `most`.
template <class LineAt>
int countUniform(int first, int step, int most, const CropLimits& limits, LineAt&& lineAt) {
    // Stops at the first line that is not uniform, so only an unbroken band from the edge counts.
    // If most is zero or less, the result is 0.
    int n = 0;
    while (n < most && isUniformLine(lineAt(first + n * step), limits)) {
        ++n;
    }
    return n;
}

} // namespace

// Takes the colours by value, so sorting never reorders the caller's line. The stable sort by
// brightness puts the darkest colours at lo and the brightest at hi. The running sums let each
// round recompute the mean without summing again. An empty line returns opaque black.
GflColor referenceColor(std::vector<GflColor> colors, double tolerance) {
    const double limit = 1.0 - tolerance;
    std::stable_sort(colors.begin(), colors.end(), [](const GflColor& a, const GflColor& b) {
        return brightness(a) < brightness(b);
    });
    uint64_t r = 0, g = 0, b = 0;
    for (const GflColor& c : colors) {
        r += c.red;
        g += c.green;
        b += c.blue;
    }
    auto drop = [&](const GflColor& c) {
        r -= c.red;
        g -= c.green;
        b -= c.blue;
    };
    GflColor mean{0, 0, 0, 255};
    size_t lo = 0;
    size_t hi = colors.size();
    // Each round removes at least one entry, so the loop ends within colors.size() rounds. If
    // every entry is peeled off, the mean from the last round is returned.
    while (lo < hi) {
        const uint64_t count = hi - lo;
        mean.red = static_cast<uint16_t>(r / count);
        mean.green = static_cast<uint16_t>(g / count);
        mean.blue = static_cast<uint16_t>(b / count);
        const int meanSum = brightness(mean);
        const double d1 = deviation(brightness(colors[lo]), meanSum);
        const double d2 = deviation(brightness(colors[hi - 1]), meanSum);
        if (d1 > limit && d2 < limit) {
            return mean;
        }
        // Peels off whichever end lies farther from the mean, taking all adjacent equal colours at
        // that end in one step.
        if (d2 < d1) {
            const GflColor first = colors[lo];
            while (lo < hi && sameColor(colors[lo], first)) {
                drop(colors[lo++]);
            }
        } else {
            const GflColor last = colors[hi - 1];
            while (lo < hi && sameColor(colors[hi - 1], last)) {
                drop(colors[--hi]);
            }
        }
    }
    return mean;
}

// run counts consecutive deviating pixels and resets on any pixel that conforms. Example: 200
// pixels with run 5 allow 10 in a row, so the 11th consecutive deviating pixel makes the line
// fail.
bool isUniformLine(const std::vector<GflColor>& colors, const CropLimits& limits) {
    const int referenceSum = brightness(referenceColor(colors, limits.tolerance));
    const double longestRun = static_cast<double>(colors.size()) * limits.run / 100.0;
    int run = 0;
    for (const GflColor& c : colors) {
        if (deviation(brightness(c), referenceSum) > limits.tolerance) {
            if (++run > longestRun) {
                return false;
            }
        } else {
            run = 0;
        }
    }
    return true;
}

GflRect autoCropRect(const GflBitmap& bitmap, const CropLimits& limits) {
    const int32_t width = bitmap.width;
    const int32_t height = bitmap.height;
    // Example: maxCut 10 gives keep 0.8, so a 1000-pixel width may shrink to no less than minW =
    // 800. The two opposite sides share this budget.
    const double keep = 1.0 - 2.0 * limits.maxCut / 100.0;
    const auto minW = static_cast<int32_t>(width * keep);
    const auto minH = static_cast<int32_t>(height * keep);
    GflRect rect{0, 0, width, height};
    std::vector<GflColor> line;

    // Both lambdas refill one shared buffer and return a reference to it. It stays valid only
    // until the next call, and countUniform uses it at once. They read only the span of the
    // current rect, so sides trimmed earlier shrink the lines read later.
    auto row = [&](int32_t y) -> const std::vector<GflColor>& {
        line.clear();
        for (int32_t x = rect.x; x < rect.x + rect.w; ++x) {
            line.push_back(codec::colorAt(bitmap, x, y));
        }
        return line;
    };
    auto column = [&](int32_t x) -> const std::vector<GflColor>& {
        line.clear();
        for (int32_t y = rect.y; y < rect.y + rect.h; ++y) {
            line.push_back(codec::colorAt(bitmap, x, y));
        }
        return line;
    };
    // Never count past the lines that exist, whatever the cut limit says.
    auto most = [](int32_t allowed, int32_t present) { return std::min(allowed, present); };

    // Trims top, bottom, left and right in that order. Using n - 1 leaves one uniform line at each
    // trimmed side, and a count of 0 or 1 leaves the side as it is.
    int n = countUniform(rect.y, 1, most(height - minH, rect.h), limits, row);
    if (n - 1 > 0) {
        rect.y += n - 1;
        rect.h -= n - 1;
    }
    // The budget rect.h - minH already takes off what the top lost, so top and bottom together
    // never cut the height below minH.
    n = countUniform(rect.y + rect.h - 1, -1, most(rect.h - minH, rect.h), limits, row);
    if (n - 1 > 0) {
        rect.h -= n - 1;
    }
    n = countUniform(rect.x, 1, most(rect.w - minW, rect.w), limits, column);
    if (n - 1 > 0) {
        rect.x += n - 1;
        rect.w -= n - 1;
    }
    n = countUniform(rect.x + rect.w - 1, -1, most(rect.w - minW, rect.w), limits, column);
    if (n - 1 > 0) {
        rect.w -= n - 1;
    }
    return rect;
}

} // namespace dorvane::loading
