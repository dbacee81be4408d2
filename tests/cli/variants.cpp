// SPDX-License-Identifier: GPL-3.0-or-later
// Copies of a photograph as people keep them: smaller, recompressed, framed,
// blurred.
// Written by libvips, kept apart from the Qt headers, whose keywords collide
// with GLib's.
#include "variants.h"

#include <vips/vips.h>

#include <algorithm>

namespace {

bool save(VipsImage* image, const std::string& path, int quality) {
    const int status = quality > 0
                           ? vips_image_write_to_file(image, path.c_str(), "Q", quality, nullptr)
                           : vips_image_write_to_file(image, path.c_str(), nullptr);
    g_object_unref(image);
    return status == 0;
}

} // namespace

bool startVariants(const char* program) {
    return VIPS_INIT(program) == 0;
}

bool writeVariant(const std::string& source, const std::string& target, Variant variant) {
    VipsImage* in =
        vips_image_new_from_file(source.c_str(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
    if (in == nullptr) {
        return false;
    }
    VipsImage* out = nullptr;
    int status = 0;
    switch (variant) {
    case Variant::Smaller:
        status = vips_resize(in, &out, 0.5, nullptr);
        break;
    case Variant::Recompressed:
        status = vips_copy(in, &out, nullptr);
        break;
    case Variant::Blurred:
        status = vips_gaussblur(in, &out, 3.0, nullptr);
        break;
    case Variant::Framed: {
        const int border = vips_image_get_width(in) / 10;
        status = vips_embed(in, &out, border, border, vips_image_get_width(in) + 2 * border,
                            vips_image_get_height(in) + 2 * border, "extend", VIPS_EXTEND_BLACK,
                            nullptr);
        break;
    }
    }
    g_object_unref(in);
    if (status != 0) {
        return false;
    }
    return save(out, target, variant == Variant::Recompressed ? 30 : 90);
}

int decodedLongestSide(const std::string& bytes) {
    VipsImage* image = vips_image_new_from_buffer(bytes.data(), bytes.size(), "", nullptr);
    if (image == nullptr) {
        return 0;
    }
    // Decoding every pixel, not only the header, proves the picture whole.
    double average = 0;
    const int decoded = vips_avg(image, &average, nullptr);
    const int side = std::max(vips_image_get_width(image), vips_image_get_height(image));
    g_object_unref(image);
    return decoded == 0 ? side : 0;
}
