// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/cancel.h"

#include "codec/errors.h"

namespace dorvane::codec {
namespace {

// Each thread has its own watched flag, so concurrent loads on different threads do not see each
// other's cancellation.
thread_local const int32_t* watched = nullptr;

bool isSet(const int32_t* flag) {
    return flag != nullptr && __atomic_load_n(flag, __ATOMIC_RELAXED) != 0;
}

// Called by libvips as strips are computed, on the evaluating thread.
void onEval(VipsImage* image, VipsProgress*, void* flag) {
    if (isSet(static_cast<const int32_t*>(flag))) {
        vips_image_set_kill(image, TRUE);
    }
}

} // namespace

// The flag being replaced is kept so that nested scopes restore it. Scopes must end in the reverse
// order they began.
CancelScope::CancelScope(const int32_t* flag) : previous_(watched) {
    watched = flag;
}

CancelScope::~CancelScope() {
    watched = previous_;
}

void throwIfCancelled() {
    if (isSet(watched)) {
        throw CodecError(kCancelledCode);
    }
}

void stopWhenCancelled(VipsImage* image) {
    if (watched == nullptr) {
        return;
    }
    // Progress reporting must be on for libvips to emit "eval". The flag pointer itself is handed
    // over, so it must outlive the image's evaluation.
    vips_image_set_progress(image, TRUE);
    g_signal_connect(image, "eval", G_CALLBACK(onEval),
                     const_cast<void*>(static_cast<const void*>(watched)));
}

} // namespace dorvane::codec
