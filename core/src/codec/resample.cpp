// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/resample.h"

#include "codec/errors.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace dorvane::codec {
namespace {

// A weight function over the distance between an output centre and a source centre, measured in
// source samples; support is the distance beyond which the weight is zero, before any widening for
// a reduction.
struct Filter {
    double support;
    double (*weight)(double x);
};

double triangle(double x) {
    x = std::fabs(x);
    return x < 1.0 ? 1.0 - x : 0.0;
}

// A cubic B-spline. The weight is 4/6 at distance 0 and 1/6 at distance 1, so it blurs across
// neighbours rather than passing through the samples; both branches give 1/6 at x = 1, so the
// curve joins without a step.
double bspline(double x) {
    x = std::fabs(x);
    if (x < 1.0) {
        return (3.0 * x * x * x - 6.0 * x * x + 4.0) / 6.0;
    }
    if (x < 2.0) {
        const double t = 2.0 - x;
        return t * t * t / 6.0;
    }
    return 0.0;
}

// sinc(x) times sinc(x / 3), written as one fraction. Distances under 1e-9 return the limit 1
// directly, because the fraction would divide zero by zero there.
double lanczos3(double x) {
    x = std::fabs(x);
    if (x < 1e-9) {
        return 1.0;
    }
    if (x >= 3.0) {
        return 0.0;
    }
    const double px = M_PI * x;
    return 3.0 * std::sin(px) * std::sin(px / 3.0) / (px * px);
}

// Only the two methods that callers may ask for. Any other code, including kTapsLanczos3, throws
// bad parameters, so resample can never pick Lanczos.
Filter filterFor(uint32_t method) {
    switch (method) {
    case kResizeBilinear:
        return Filter{1.0, triangle};
    case kResizeBSpline:
        return Filter{2.0, bspline};
    default:
        throw CodecError(GFL_ERROR_BAD_PARAMETERS);
    }
}

// Example: reducing 1000 to 100 with the triangle gives scale 10 and support 10, so stride is 21.
// For output 0, center is 5, lo is max(int(-4.5), 0) = 0 and hi is 15, so n is 15 source samples.
// When enlarging, scale is below 1 and widen stays 1, so the filter keeps its own width.
void fillTaps(int32_t inSize, int32_t outSize, const Filter& filter, Taps& taps) {
    const double scale = static_cast<double>(inSize) / outSize;
    const double widen = std::max(scale, 1.0);
    const double support = filter.support * widen;
    // Twice the rounded-up support plus one covers every sample the filter can reach. n is capped
    // at stride, so a row of weights never spills into the next output's row.
    taps.stride = static_cast<int32_t>(std::ceil(support)) * 2 + 1;
    taps.first.resize(outSize);
    taps.count.resize(outSize);
    taps.weights.assign(static_cast<size_t>(outSize) * taps.stride, 0.0f);
    std::vector<double> w(taps.stride);
    for (int32_t i = 0; i < outSize; ++i) {
        // Pixel centres sit at half-integers: output i maps to (i + 0.5) * scale in source
        // coordinates, and source sample lo + j sits at lo + j + 0.5.
        const double center = (i + 0.5) * scale;
        const int32_t lo = std::max(static_cast<int32_t>(center - support + 0.5), 0);
        const int32_t hi = std::min(static_cast<int32_t>(center + support + 0.5), inSize);
        const int32_t n = std::min(hi - lo, taps.stride);
        double total = 0;
        for (int32_t j = 0; j < n; ++j) {
            // Dividing the distance by widen stretches the filter over scale source samples. This
            // is why a reduction averages the whole source area instead of skipping pixels.
            w[j] = filter.weight((lo + j + 0.5 - center) / widen);
            total += w[j];
        }
        taps.first[i] = lo;
        taps.count[i] = n;
        float* out = &taps.weights[static_cast<size_t>(i) * taps.stride];
        for (int32_t j = 0; j < n; ++j) {
            // Weights are normalised to sum to 1, so a flat area keeps its value. If every weight
            // is zero, all of the weight goes to the first sample. Slots from n up to stride stay
            // at the 0 written by assign.
            out[j] = static_cast<float>(total != 0 ? w[j] / total : (j == 0 ? 1.0 : 0.0));
        }
    }
}

// Rounds to the nearest value. The clamp keeps float error, and any result outside 0 to 255, from
// wrapping when converted to a byte.
uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
}

} // namespace

// kTapsLanczos3 uses support 3; every other code goes through filterFor and throws if it is
// unknown.
void makeTaps(int32_t inSize, int32_t outSize, uint32_t method, Taps& taps) {
    fillTaps(inSize, outSize, method == kTapsLanczos3 ? Filter{3.0, lanczos3} : filterFor(method),
             taps);
}

// Reads and writes three bytes per pixel for both source and result, whatever src.type says.
BitmapPtr resample(const GflBitmap& src, int32_t width, int32_t height, uint32_t method) {
    checkBitmap(&src);
    const Filter filter = filterFor(method);
    BitmapPtr out = allocBitmap(src.type, width, height, src.linePadding);
    out->origin = src.origin;
    out->xdpi = src.xdpi;
    out->ydpi = src.ydpi;

    Taps across;
    Taps down;
    fillTaps(src.width, width, filter, across);
    fillTaps(src.height, height, filter, down);

    // Horizontal pass over every source row into floats, then the vertical pass.
    std::vector<float> wide(static_cast<size_t>(src.height) * width * 3);
    // The intermediate holds every source row at the output width, src.height x width x 3 floats.
    // These values are neither rounded nor clamped until the vertical pass has finished.
    for (int32_t y = 0; y < src.height; ++y) {
        const uint8_t* row = rowFromTop(src, y);
        float* to = &wide[static_cast<size_t>(y) * width * 3];
        for (int32_t x = 0; x < width; ++x, to += 3) {
            const float* w = &across.weights[static_cast<size_t>(x) * across.stride];
            const uint8_t* p = row + static_cast<size_t>(across.first[x]) * 3;
            float r = 0, g = 0, b = 0;
            for (int32_t j = 0; j < across.count[x]; ++j, p += 3) {
                r += w[j] * p[0];
                g += w[j] * p[1];
                b += w[j] * p[2];
            }
            to[0] = r;
            to[1] = g;
            to[2] = b;
        }
    }
    std::vector<float> line(static_cast<size_t>(width) * 3);
    for (int32_t y = 0; y < height; ++y) {
        std::fill(line.begin(), line.end(), 0.0f);
        const float* w = &down.weights[static_cast<size_t>(y) * down.stride];
        for (int32_t j = 0; j < down.count[y]; ++j) {
            // down.first[y] + j stays below src.height, because fillTaps clamps hi to inSize.
            const float* from = &wide[static_cast<size_t>(down.first[y] + j) * width * 3];
            for (size_t k = 0; k < line.size(); ++k) {
                line[k] += w[j] * from[k];
            }
        }
        // rowFromTop takes care of the origin, so both passes work top to bottom whatever the
        // picture's origin.
        uint8_t* to = rowFromTop(*out, y);
        for (size_t k = 0; k < line.size(); ++k) {
            to[k] = toByte(line[k]);
        }
    }
    return out;
}

} // namespace dorvane::codec
