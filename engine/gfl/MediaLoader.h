// SPDX-License-Identifier: GPL-3.0-or-later
// The media loader program (framefetch): one process per video file, which
// answers on its standard output with a little-endian signed 16-bit code and,
// when the code is 0, the 84-byte MatrixData of the video. All of the
// process handling of the loader service lives here.
//
// Threads: both functions may run on any number of threads at once; the
// caller bounds how many media loaders run together.
#pragma once

#include <dorvane/core.h>

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>

namespace GFL {

// The media loader program's file name.
inline constexpr const char* MediaLoaderName = "framefetch";

// The program beside this one (QCoreApplication::applicationDirPath()) when
// it is executable there, else the one found on PATH, else empty.
QString findMediaLoader();

// The environment variable that tells the media loader its parent's process
// id; the loader asks for a kill signal when its parent dies and ends at once
// when that parent is already gone.
inline constexpr const char* ParentVariable = "DORVANE_PARENT_PID";

// Runs program with the single argument fileName (no shell between, so any
// file name passes unchanged), standard input from /dev/null, and reads its
// answer for at most timeOutMs. Returns the answered code and, for 0, fills
// out. Codes of its own: 1 when the program cannot be started or did not
// answer and exit in time (it is then killed), 255 when it ended without a
// code, 2 when the record after code 0 is shorter than 84 bytes. When stop
// is given and becomes true, the program is killed at once and the code is
// 1; when it is true already, nothing is started. When timedOut is given, it
// tells whether the code 1 came from the time-out. The process is always
// waited for, so none is left behind.
std::int16_t runMediaLoader(const QString& program, const QByteArray& fileName,
                            std::uint32_t timeOutMs, MatrixData& out,
                            const std::atomic<bool>* stop = nullptr, bool* timedOut = nullptr);

} // namespace GFL
