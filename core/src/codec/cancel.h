// SPDX-License-Identifier: GPL-3.0-or-later
// Stopping a load that its caller gave up on (a loader time-out): the caller
// sets a flag, and the picture being decoded on this thread stops at its next
// strip, so that the thread frees its memory instead of finishing a decode
// nobody waits for.
#pragma once

#include <cstdint>
#include <vips/vips.h>

namespace dorvane::codec {

// The code of a load that was stopped.
constexpr int32_t kCancelledCode = 1;

// Watches `flag` (written by another thread, non-zero means stop) for the
// loads this thread runs while the scope lives. A null flag watches nothing.
class CancelScope {
public:
    explicit CancelScope(const int32_t* flag);
    ~CancelScope();
    CancelScope(const CancelScope&) = delete;
    CancelScope& operator=(const CancelScope&) = delete;

private:
    const int32_t* previous_;
};

// Throws CodecError(kCancelledCode) when this thread's load was given up.
void throwIfCancelled();

// Stops the evaluation of `image` (kill flag) once this thread's load is
// given up; does nothing when no flag is watched.
void stopWhenCancelled(VipsImage* image);

} // namespace dorvane::codec
