// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/PathBytes.h"

namespace PathBytes {

namespace {

constexpr char16_t escapeBase = 0xDC00; // + the byte (0x80 ... 0xFF)

// The length of the valid UTF-8 sequence at bytes[at], or 0 when the byte
// there starts none (a stray continuation byte, an overlong form, a
// surrogate, beyond U+10FFFF, or cut short).
qsizetype sequenceAt(const QByteArray& bytes, qsizetype at) {
    const auto byte = [&bytes](qsizetype index) {
        return static_cast<unsigned char>(bytes.at(index));
    };
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        return 1;
    }
    qsizetype length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        low = lead == 0xE0 ? 0xA0 : 0x80;  // no overlong form
        high = lead == 0xED ? 0x9F : 0xBF; // no surrogate
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        low = lead == 0xF0 ? 0x90 : 0x80;  // no overlong form
        high = lead == 0xF4 ? 0x8F : 0xBF; // nothing beyond U+10FFFF
    } else {
        return 0;
    }
    if (at + length > bytes.size()) {
        return 0;
    }
    const unsigned char second = byte(at + 1);
    if (second < low || second > high) {
        return 0;
    }
    for (qsizetype next = at + 2; next < at + length; ++next) {
        if ((byte(next) & 0xC0) != 0x80) {
            return 0;
        }
    }
    return length;
}

bool isEscape(char16_t unit) {
    return unit >= escapeBase + 0x80 && unit <= escapeBase + 0xFF;
}

} // namespace

bool isValidUtf8(const QByteArray& bytes) {
    for (qsizetype at = 0; at < bytes.size();) {
        const qsizetype length = sequenceAt(bytes, at);
        if (length == 0) {
            return false;
        }
        at += length;
    }
    return true;
}

QString decode(const QByteArray& bytes) {
    if (isValidUtf8(bytes)) {
        return QString::fromUtf8(bytes);
    }
    QString text;
    text.reserve(bytes.size());
    qsizetype runStart = 0;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype length = sequenceAt(bytes, at);
        if (length > 0) {
            at += length;
            continue;
        }
        text += QString::fromUtf8(bytes.constData() + runStart, at - runStart);
        text += QChar(static_cast<char16_t>(escapeBase + static_cast<unsigned char>(bytes.at(at))));
        runStart = ++at;
    }
    text += QString::fromUtf8(bytes.constData() + runStart, at - runStart);
    return text;
}

QByteArray encode(const QString& path) {
    QByteArray bytes;
    bytes.reserve(path.size());
    qsizetype runStart = 0;
    for (qsizetype at = 0; at < path.size(); ++at) {
        const char16_t unit = path.at(at).unicode();
        // A low surrogate after a high one is half of a real character.
        const bool paired = at > 0 && path.at(at - 1).isHighSurrogate();
        if (!isEscape(unit) || paired) {
            continue;
        }
        bytes += QStringView(path).sliced(runStart, at - runStart).toUtf8();
        bytes += static_cast<char>(unit - escapeBase);
        runStart = at + 1;
    }
    bytes += QStringView(path).sliced(runStart).toUtf8();
    return bytes;
}

} // namespace PathBytes
