// SPDX-License-Identifier: GPL-3.0-or-later
// Result codes inside the core library: thrown as CodecError, turned back into
// codes at the C boundary by `guarded`.
#pragma once

#include "dorvane/codec.h"

#include <cstdint>
#include <exception>
#include <new>

namespace dorvane::codec {

const char* errorText(int32_t code);

class CodecError : public std::exception {
public:
    explicit CodecError(int32_t code) : code_(code) {}
    int32_t code() const { return code_; }
    const char* what() const noexcept override { return errorText(code_); }

private:
    int32_t code_;
};

// Runs f and returns its code: 0, the code of a CodecError, 5 for an
// allocation failure, `unexpected` for anything else.
template <class F>
int32_t guarded(F&& f, int32_t unexpected = GFL_UNKNOWN_ERROR) noexcept {
    try {
        f();
        return GFL_NO_ERROR;
    } catch (const CodecError& e) {
        return e.code();
    } catch (const std::bad_alloc&) {
        return GFL_ERROR_NO_MEMORY;
    } catch (...) {
        return unexpected;
    }
}

} // namespace dorvane::codec
