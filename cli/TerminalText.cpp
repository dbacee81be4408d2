// SPDX-License-Identifier: GPL-3.0-or-later
#include "TerminalText.h"

#include <cstdint>

namespace Cli {

namespace {

// The length of the UTF-8 sequence at `at` and its code point, or 0 when the
// bytes there are not UTF-8 (overlong forms and surrogates included).
int sequenceAt(QByteArrayView text, qsizetype at, char32_t& point) {
    // Bytes are read as unsigned so that the masks and comparisons below see 0x80 and above as
    // large values.
    const auto byte = [&](qsizetype i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    int length = 0;
    char32_t minimum = 0;
    // The lead byte fixes the length and seeds the code point with its payload bits; a
    // continuation byte (0x80 to 0xbf) or 0xf8 and above as lead falls to the last branch.
    if (lead < 0x80) {
        point = lead;
        return 1;
    } else if ((lead & 0xe0) == 0xc0) {
        length = 2, point = lead & 0x1f, minimum = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3, point = lead & 0x0f, minimum = 0x800;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4, point = lead & 0x07, minimum = 0x10000;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the name is rejected rather than read past the end.
    if (at + length > text.size()) {
        return 0;
    }
    // Each continuation byte must be 10xxxxxx and adds six bits: C3 A9 starts at 0x03, then (0x03
    // << 6) | 0x29 gives 0xE9.
    for (int i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xc0) != 0x80) {
            return 0;
        }
        point = (point << 6) | (byte(at + i) & 0x3f);
    }
    // The minimum rejects overlong forms: C0 80 decodes to 0, below 0x80, so it returns 0.
    if (point < minimum || point > 0x10ffff || (point >= 0xd800 && point <= 0xdfff)) {
        return 0;
    }
    return length;
}

bool isControl(char32_t point) {
    return point < 0x20 || (point >= 0x7f && point <= 0x9f);
}

// True when the name can be shown as it is.
bool plain(QByteArrayView name) {
    if (name.startsWith("$'")) {
        return false;
    }
    char32_t point = 0;
    for (qsizetype at = 0; at < name.size();) {
        const int length = sequenceAt(name, at, point);
        if (length == 0 || isControl(point)) {
            return false;
        }
        at += length;
    }
    return true;
}

void appendOctal(QByteArray& out, std::uint8_t byte) {
    // Three octal digits, always: 0xff gives 3, 7, 7, written as \377.
    out += '\\';
    out += static_cast<char>('0' + (byte >> 6));
    out += static_cast<char>('0' + ((byte >> 3) & 7));
    out += static_cast<char>('0' + (byte & 7));
}

} // namespace

QByteArray terminalSafe(QByteArrayView name) {
    if (plain(name)) {
        return name.toByteArray();
    }
    QByteArray out = "$'";
    char32_t point = 0;
    for (qsizetype at = 0; at < name.size();) {
        const int length = sequenceAt(name, at, point);
        // A C1 control is two bytes (C2 80 to C2 9F), so C2 85 becomes \302\205; an invalid byte
        // is written alone and decoding resumes at the next byte.
        if (length == 0 || (length > 1 && isControl(point))) {
            // Not UTF-8, or a C1 control: each byte in octal.
            const int bytes = length == 0 ? 1 : length;
            for (int i = 0; i < bytes; ++i) {
                appendOctal(out, static_cast<std::uint8_t>(name[at + i]));
            }
            at += bytes;
            continue;
        }
        // Valid multi-byte characters that are not controls pass through unchanged.
        if (length > 1) {
            out += name.sliced(at, length);
            at += length;
            continue;
        }
        // From here the byte is ASCII; backslash and quote are escaped because they would
        // otherwise change or end the quoting.
        const char c = name[at++];
        switch (c) {
        case '\a':
            out += "\\a";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\v':
            out += "\\v";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\x1b':
            out += "\\e";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\'':
            out += "\\'";
            break;
        default:
            // The remaining C0 controls and DEL go out in octal, so 0x7f becomes \177.
            if (isControl(static_cast<std::uint8_t>(c))) {
                appendOctal(out, static_cast<std::uint8_t>(c));
            } else {
                out += c;
            }
        }
    }
    out += '\'';
    return out;
}

} // namespace Cli
