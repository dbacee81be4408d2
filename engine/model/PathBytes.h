// SPDX-License-Identifier: GPL-3.0-or-later
// File names as the system stores them (bytes) and as the program shows them
// (QString), without loss. Linux names are any bytes but '/' and NUL; most are
// UTF-8, but a name copied from an old disk or archive may not be. Qt decodes
// such bytes to U+FFFD, after which the file can no longer be opened. Here
// each byte that is not part of valid UTF-8 becomes the lone surrogate
// U+DC80 + (byte - 0x80) instead, and goes back to the same byte, so that such
// a file is found, analysed and reported like any other.
#pragma once

#include <QByteArray>
#include <QString>

namespace PathBytes {

// The name of a file as the program keeps it: UTF-8 decoded, every byte of
// an invalid sequence escaped as a lone surrogate.
QString decode(const QByteArray& bytes);

// The bytes the system knows the file by: the inverse of decode. Escaped
// bytes come back as they were; everything else is UTF-8.
QByteArray encode(const QString& path);

// True when bytes are valid UTF-8 (decode then escapes nothing).
bool isValidUtf8(const QByteArray& bytes);

} // namespace PathBytes
