// SPDX-License-Identifier: GPL-3.0-or-later
#include "test_support.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <stdexcept>
#include <vips/vips.h>

namespace dorvane::test {

TempDir::TempDir() {
    std::random_device rd;
    // Two random_device draws make the folder name unlikely to clash with another test run;
    // create_directories then makes the folder.
    path_ = std::filesystem::temp_directory_path() /
            ("dorvane-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
    // The error_code overload of remove_all reports failure instead of throwing, so the destructor
    // never throws.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

Rgb solid(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
    // The size is computed in size_t so that width times height does not overflow int before it is
    // multiplied by three.
    Rgb p{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
    for (size_t i = 0; i < p.pixels.size(); i += 3) {
        p.pixels[i] = r;
        p.pixels[i + 1] = g;
        p.pixels[i + 2] = b;
    }
    return p;
}

Rgb pattern(int width, int height) {
    // Colour gradients over a coarse checkerboard of light and dark blocks:
    // every row and column has long stretches far from its mean brightness.
    Rgb p = solid(width, height, 0, 0, 0);
    // The block edge is a sixth of the longer side and at least 1: a 60×30 picture gets 10-pixel
    // blocks, and a 5×5 picture gets 1-pixel blocks.
    const int block = std::max(std::max(width, height) / 6, 1);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double u = static_cast<double>(x) / width;
            const double v = static_cast<double>(y) / height;
            const bool light = ((x / block) + (y / block)) % 2 == 0;
            const double base = light ? 150.0 : 0.0;
            uint8_t* px = p.at(x, y);
            // u and v stay below 1, so red and green stay below base + 100, at most 250, and blue
            // spans base to base + 100; no channel exceeds 255 before the cast.
            px[0] = static_cast<uint8_t>(base + 100.0 * u);
            px[1] = static_cast<uint8_t>(base + 100.0 * v);
            px[2] = static_cast<uint8_t>(base + 50.0 + 50.0 * std::sin(6.0 * (u + v)));
        }
    }
    return p;
}

namespace {

VipsImage* toImage(const Rgb& picture) {
    // The _copy variant copies the pixels into the image, so the image does not depend on the Rgb
    // staying alive.
    VipsImage* image =
        vips_image_new_from_memory_copy(picture.pixels.data(), picture.pixels.size(), picture.width,
                                        picture.height, 3, VIPS_FORMAT_UCHAR);
    if (image == nullptr) {
        throw std::runtime_error(vips_error_buffer());
    }
    return image;
}

} // namespace

void save(const Rgb& picture, const std::filesystem::path& file, const std::string& options) {
    VipsImage* image = toImage(picture);
    // libvips reads save options appended to the file name, e.g. out.jpg[Q=90]; the image is
    // unreferenced before the status check, so it is released on failure too.
    const int status = vips_image_write_to_file(image, (file.string() + options).c_str(), nullptr);
    g_object_unref(image);
    if (status != 0) {
        throw std::runtime_error(std::string("cannot write ") + file.string() + ": " +
                                 vips_error_buffer());
    }
}

void saveMagick(const Rgb& picture, const std::filesystem::path& file, const char* format) {
    VipsImage* image = toImage(picture);
    const int status = vips_magicksave(image, file.c_str(), "format", format, nullptr);
    g_object_unref(image);
    if (status != 0) {
        throw std::runtime_error(std::string("cannot write ") + file.string() + ": " +
                                 vips_error_buffer());
    }
}

void writeBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened gives an empty vector, because the stream iterator starts at
    // end.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string dataFile(const char* name) {
    return std::string(DORVANE_TEST_DATA) + "/" + name;
}

} // namespace dorvane::test
