// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/errors.h"

namespace dorvane::codec {

// Returns a string literal for every code, so the pointer stays valid for the whole run and the
// caller never frees it; CodecError::what and gflGetErrorString both go through here.
const char* errorText(int32_t code) {
    switch (code) {
    case GFL_NO_ERROR:
        return "No error";
    case GFL_ERROR_FILE_OPEN:
        return "File open error";
    case GFL_ERROR_FILE_READ:
        return "File read error";
    case GFL_ERROR_FILE_CREATE:
        return "File create error";
    case GFL_ERROR_FILE_WRITE:
        return "File write error";
    case GFL_ERROR_NO_MEMORY:
        return "Not enough memory, or a picture that cannot be decoded";
    case GFL_ERROR_UNKNOWN_FORMAT:
        return "Unknown format";
    case GFL_ERROR_BAD_BITMAP:
        return "Bad bitmap";
    case GFL_ERROR_BAD_FORMAT_INDEX:
        return "Bad format index";
    case GFL_ERROR_BAD_PARAMETERS:
        return "Bad parameters";
    case GFL_ERROR_TOO_LARGE:
        return "Picture too large: decoding it would need more than 1 GiB of memory";
    // Any code not listed, negative ones included, gets this text rather than a null pointer.
    default:
        return "Unknown error";
    }
}

} // namespace dorvane::codec
