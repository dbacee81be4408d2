// SPDX-License-Identifier: GPL-3.0-or-later
// libvips first: glib names a member "signals", which Qt defines as a word.
#include <vips/vips.h>

#include "signatures.h"

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>

namespace compare_test {

MatrixData uniform(std::uint8_t a, std::uint8_t b, std::uint8_t c, float aspect) {
    // Value-initialising sets every other field to zero before the planes and aspect are filled.
    MatrixData m{};
    m.aspect = aspect;
    // sizeof on the plane arrays covers every cell, whatever the plane size is.
    std::memset(m.plane0, a, sizeof m.plane0);
    std::memset(m.plane1, b, sizeof m.plane1);
    std::memset(m.plane2, c, sizeof m.plane2);
    return m;
}

std::unique_ptr<MatrixList> finishedList(DirComparator::Base& comparator,
                                         const std::vector<Item>& items) {
    // Entries are added first and finish() is called once at the end. The tests rely on the
    // finished list being sorted by the comparator.
    auto list = std::make_unique<MatrixList>(comparator);
    list->reserve(items.size());
    for (const Item& item : items) {
        auto entry = std::make_unique<TMatrix>();
        entry->setPath(item.path);
        entry->valid = 1;
        entry->matrix = item.matrix;
        // The movie flag goes into both the matrix and the entry, so code reading either one sees
        // the same value.
        entry->matrix.movie = item.movie;
        entry->movie = item.movie;
        entry->modified = item.modified;
        list->add(std::move(entry));
    }
    list->finish();
    return list;
}

namespace {

// This deleter lets unique_ptr drop the libvips reference with g_object_unref when an Image goes
// out of scope.
struct ImageFree {
    void operator()(VipsImage* image) const { g_object_unref(image); }
};
using Image = std::unique_ptr<VipsImage, ImageFree>;

// Takes the output of an operation that has already run.
Image checked(int status, VipsImage* image) {
    // A nonzero status or a null output throws with the text libvips left in its error buffer, so
    // each variant either exists or aborts the setup.
    if (status != 0 || image == nullptr) {
        throw std::runtime_error(std::string("libvips: ") + vips_error_buffer());
    }
    return Image(image);
}

// The arguments are fractions of the image and are truncated to pixels. For a 1000×800 image,
// (0.1, 0.1, 0.8, 0.85) crops 800×680 starting at (100, 80).
Image crop(VipsImage* in, double left, double top, double width, double height) {
    VipsImage* out = nullptr;
    const int w = in->Xsize;
    const int h = in->Ysize;
    const int status =
        vips_crop(in, &out, static_cast<int>(left * w), static_cast<int>(top * h),
                  static_cast<int>(width * w), static_cast<int>(height * h), nullptr);
    return checked(status, out);
}

Image resize(VipsImage* in, double scale) {
    VipsImage* out = nullptr;
    const int status = vips_resize(in, &out, scale, nullptr);
    return checked(status, out);
}

// vips_linear1 computes gain·x + offset in float, and the cast brings the result back to 8-bit so
// it can be saved as JPEG. The float image is released when scaled goes out of scope.
Image shift(VipsImage* in, double gain, double offset) {
    VipsImage* linear = nullptr;
    const int linearStatus = vips_linear1(in, &linear, gain, offset, nullptr);
    Image scaled = checked(linearStatus, linear);
    VipsImage* out = nullptr;
    const int status = vips_cast_uchar(scaled.get(), &out, nullptr);
    return checked(status, out);
}

Image mirror(VipsImage* in) {
    VipsImage* out = nullptr;
    const int status = vips_flip(in, &out, VIPS_DIRECTION_HORIZONTAL, nullptr);
    return checked(status, out);
}

} // namespace

std::vector<MatrixData> photoSignatures() {
    // libvips is started here, before any image is opened.
    if (VIPS_INIT("dorvane-tests") != 0) {
        throw std::runtime_error(std::string("libvips: ") + vips_error_buffer());
    }
    // The variants are written to JPEG and read back with coreMatrixLoad, so each signature
    // reflects the saved file, compression included. The folder is removed when it goes out of
    // scope.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        throw std::runtime_error("no temporary folder");
    }
    const char* photos[] = {"photo-aqua.jpg", "photo-garden.jpg", "photo-lady-bird.jpg",
                            "photo-yellow-flower.jpg"};
    std::vector<MatrixData> signatures;
    int made = 0;
    for (const char* photo : photos) {
        const std::string source = std::string(DORVANE_TEST_DATA) + "/" + photo;
        Image original(vips_image_new_from_file(source.c_str(), nullptr));
        if (!original) {
            throw std::runtime_error("cannot read " + source + ": " + vips_error_buffer());
        }
        std::vector<std::pair<Image, std::string>> variants;
        // Each variant is paired with save options. "[Q=…]" appended to the file name sets the
        // JPEG quality libvips writes.
        auto add = [&](Image image, const char* options) {
            variants.emplace_back(std::move(image), options);
        };
        add(resize(original.get(), 1.0), "[Q=90]");
        add(resize(original.get(), 0.5), "[Q=75]");
        add(resize(original.get(), 0.3), "[Q=20]");
        add(crop(original.get(), 0.0, 0.0, 0.9, 0.9), "[Q=85]");
        add(crop(original.get(), 0.1, 0.1, 0.8, 0.85), "[Q=85]");
        add(crop(original.get(), 0.25, 0.0, 0.5, 1.0), "[Q=85]");
        add(crop(original.get(), 0.0, 0.3, 1.0, 0.4), "[Q=60]");
        add(crop(original.get(), 0.5, 0.5, 0.5, 0.5), "[Q=85]");
        add(shift(original.get(), 1.0, 12), "[Q=85]");
        add(shift(original.get(), 0.8, 0), "[Q=85]");
        add(shift(original.get(), 1.2, -20), "[Q=85]");
        add(mirror(original.get()), "[Q=85]");
        // Four photos with twelve variants each give 48 signatures, in photo-then-variant order.
        for (auto& [image, options] : variants) {
            const std::string file =
                QDir(folder.path()).filePath(QStringLiteral("v%1.jpg").arg(made++)).toStdString();
            if (vips_image_write_to_file(image.get(), (file + options).c_str(), nullptr) != 0) {
                throw std::runtime_error(vips_error_buffer());
            }
            MatrixData m{};
            if (const int code = coreMatrixLoad(file.c_str(), &m); code != 0) {
                throw std::runtime_error("cannot load " + file + ": " + std::to_string(code));
            }
            signatures.push_back(m);
        }
    }
    return signatures;
}

std::vector<Derived> derive(const std::vector<MatrixData>& bases, std::size_t count,
                            std::mt19937& random) {
    // bases must not be empty, since the upper bound is bases.size() - 1.
    std::uniform_int_distribution<std::size_t> pickBase(0, bases.size() - 1);
    std::uniform_int_distribution<int> family(0, 99);
    auto within = [&random](int spread) {
        return std::uniform_int_distribution<int>(-spread, spread)(random);
    };
    std::vector<Derived> derived;
    derived.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        Derived d;
        d.matrix = bases[pickBase(random)];
        // The draws from family happen in a fixed order, so for a given seed changing any branch
        // shifts every later value.
        const int kind = family(random);
        // Copies (10 %), slight noise (25 %), small shifts (25 %), large ones.
        const int noise = kind < 10 ? 0 : kind < 35 ? 2 : kind < 60 ? 4 : 15;
        const int shiftSpread = kind < 35 ? 0 : kind < 60 ? 6 : 30;
        std::uint8_t* planes[3] = {d.matrix.plane0, d.matrix.plane1, d.matrix.plane2};
        for (std::uint8_t* plane : planes) {
            // One shift is shared by all 25 cells of a plane, while the noise is drawn per cell.
            const int planeShift = shiftSpread > 0 ? within(shiftSpread) : 0;
            for (int cell = 0; cell < 25; ++cell) {
                const int value = plane[cell] + planeShift + (noise > 0 ? within(noise) : 0);
                // Values are clamped to 0–255 before narrowing. For example, 250 + 12 + 3 = 265 is
                // stored as 255.
                plane[cell] = static_cast<std::uint8_t>(std::clamp(value, 0, 255));
            }
        }
        // 10 % of entries get their aspect stretched by 1.04, 5 % take a random base's aspect
        // (possibly their own), and the rest keep theirs.
        const int aspectKind = family(random);
        if (aspectKind < 10) {
            d.matrix.aspect *= 1.04f;
        } else if (aspectKind < 15) {
            d.matrix.aspect = bases[pickBase(random)].aspect;
        }
        // About 5 % of the entries are flagged as movies.
        d.movie = family(random) < 5 ? 1 : 0;
        derived.push_back(d);
    }
    return derived;
}

} // namespace compare_test
