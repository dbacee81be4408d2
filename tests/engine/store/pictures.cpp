// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures for the store tests, written by libvips. Kept apart from the Qt
// headers, whose keywords collide with GLib's.
#include <vips/vips.h>

#include <vector>

bool writePicture(const char* path, int seed) {
    std::vector<unsigned char> pixels(48 * 32 * 3);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 48; ++x) {
            unsigned char* p = &pixels[static_cast<std::size_t>((y * 48 + x) * 3)];
            p[0] = static_cast<unsigned char>((x * 5 + seed * 37) & 0xff);
            p[1] = static_cast<unsigned char>((y * 7 + seed * 91) & 0xff);
            p[2] = static_cast<unsigned char>(((x + y) * 3 + seed * 13) & 0xff);
        }
    }
    VipsImage* image =
        vips_image_new_from_memory_copy(pixels.data(), pixels.size(), 48, 32, 3, VIPS_FORMAT_UCHAR);
    if (image == nullptr) {
        return false;
    }
    const int status = vips_image_write_to_file(image, path, nullptr);
    g_object_unref(image);
    return status == 0;
}

bool startPictures(const char* program) {
    return VIPS_INIT(program) == 0;
}
