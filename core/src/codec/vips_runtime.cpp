// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/vips_runtime.h"

#include "codec/errors.h"

#include <mutex>
#include <string>
#include <vips/vips.h>

namespace dorvane::codec {
namespace {

void dropWarning(const gchar*, GLogLevelFlags, const gchar*, gpointer) {}

bool start() {
    if (VIPS_INIT("dorvane") != 0) {
        return false;
    }
    // Pictures are decoded one per loader thread, many threads at once: the
    // parallelism is across pictures, so each picture's pipeline runs on one
    // worker instead of spawning a pool per picture.
    vips_concurrency_set(1);
    // Every picture is read once; cached operations would only pin memory and
    // could serve stale pixels after a file changes under the same name.
    vips_cache_set_max(0);
    vips_cache_set_max_mem(0);
    vips_cache_set_max_files(0);
    // Damaged files are reported through result codes; libvips's own warnings
    // about them would only clutter the program's standard error.
    g_log_set_handler("VIPS", G_LOG_LEVEL_WARNING, dropWarning, nullptr);
    return true;
}

} // namespace

void startDecoders() {
    static const bool started = start();
    if (!started) {
        throw CodecError(GFL_UNKNOWN_ERROR);
    }
}

const char* decodersVersion() {
    static const std::string text = std::string("libvips ") + vips_version_string();
    return text.c_str();
}

} // namespace dorvane::codec
