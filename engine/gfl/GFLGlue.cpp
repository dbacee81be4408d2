// SPDX-License-Identifier: GPL-3.0-or-later
#include "gfl/GFLGlue.h"

#include <dorvane/core.h>

namespace GFL {

namespace {

// The library's own text for the code, read as UTF-8, and the number both go into the message.
QString startFailure(std::int32_t code) {
    return QStringLiteral("Cannot start the core library: %1 (Code: %2)")
        .arg(QString::fromUtf8(gflGetErrorString(code)))
        .arg(code);
}

void start() {
    const std::int32_t code = coreInit();
    if (code != 0) {
        coreUninit(); // a failed start may still have set part of the library up
        throw ECoreStart(code);
    }
}

} // namespace

ECoreStart::ECoreStart(std::int32_t code, SourcePosition where)
    : Threads::Exception(startFailure(code), QString(), where), code_(code) {}

// raise throws with the static type ECoreStart, so a clone rethrown later still matches a catch
// for ECoreStart.
std::unique_ptr<Threads::Exception> ECoreStart::clone() const {
    return std::make_unique<ECoreStart>(*this);
}

void ECoreStart::raise() const {
    throw *this;
}

GFLGlue::GFLGlue() {
    start();
}

GFLGlue::~GFLGlue() {
    coreUninit();
}

void GFLGlue::restart() {
    // The library is stopped before the new start; a start that fails stops it again inside
    // start().
    coreUninit();
    start();
}

} // namespace GFL
