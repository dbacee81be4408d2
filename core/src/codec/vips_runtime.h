// SPDX-License-Identifier: GPL-3.0-or-later
// libvips starts once per process and is never shut down: it cannot be
// started again after vips_shutdown, and the library restarts before every
// search.
#pragma once

#include <glib-object.h>
#include <memory>

namespace dorvane::codec {

// Starts libvips on the first call; later calls do nothing. Throws 255 when
// libvips cannot start.
void startDecoders();

// "libvips 8.14.1" or similar.
const char* decodersVersion();

struct GObjectUnref {
    void operator()(void* object) const noexcept {
        if (object != nullptr) {
            g_object_unref(object);
        }
    }
};
template <class T>
using GPtr = std::unique_ptr<T, GObjectUnref>;

} // namespace dorvane::codec
