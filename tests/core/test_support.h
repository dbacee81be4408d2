// SPDX-License-Identifier: GPL-3.0-or-later
// Temporary folders and pictures made on the spot for the core tests.
#pragma once

#include "dorvane/codec.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace dorvane::test {

// A fresh folder under the system's temporary directory, removed at the end.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Tightly packed 8-bit RGB pixels.
struct Rgb {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    uint8_t* at(int x, int y) { return &pixels[(static_cast<size_t>(y) * width + x) * 3]; }
};

Rgb solid(int width, int height, uint8_t r, uint8_t g, uint8_t b);
// A smooth, many-coloured picture (no flat areas, no borders).
Rgb pattern(int width, int height);

// Saves through libvips; the suffix of `file` picks the format, and
// `options` are libvips save options such as "[Q=90]".
void save(const Rgb& picture, const std::filesystem::path& file, const std::string& options = "");
// Saves through ImageMagick (BMP, PSD, PCX ...), `format` as ImageMagick names it.
void saveMagick(const Rgb& picture, const std::filesystem::path& file, const char* format);

void writeBytes(const std::filesystem::path& file, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> readBytes(const std::filesystem::path& file);

struct BitmapFree {
    void operator()(GflBitmap* b) const { gflFreeBitmap(b); }
};
using Bitmap = std::unique_ptr<GflBitmap, BitmapFree>;

std::string dataFile(const char* name);

} // namespace dorvane::test
