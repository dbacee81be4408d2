// SPDX-License-Identifier: GPL-3.0-or-later
// Why a collected file was not analysed, or a folder not read: every file a
// search leaves out is named with exactly one of these, so that a person
// knows what the results do not cover.
#pragma once

#include <QString>

#include <array>
#include <cstdint>

enum class SkipReason : std::uint8_t {
    Unreadable,    // the file may not be opened (permissions)
    Broken,        // its content cannot be decoded
    TooLarge,      // decoding it would take more memory than one decode may use
    TimeOut,       // the decoder did not finish within the loader's time-out
    VideoFailure,  // the media loader could not make a signature of the video
    PathTooLong,   // the path is longer than the system accepts
    Vanished,      // listed, but gone (or no longer a file) before it was read
    FolderNotRead, // a folder that could not be opened or listed to its end
};

inline constexpr std::size_t SkipReasonCount = 8;

// The reason in a line for people: "time-out", "too large", ...
QString skipReasonText(SkipReason reason);

// The reason as a key of the statistics: "time-out", "too-large", ...
QString skipReasonKey(SkipReason reason);

// One file or folder left out.
struct SkippedItem {
    QString path; // as the program keeps it (see PathBytes.h)
    SkipReason reason = SkipReason::Broken;
    QString detail; // FolderNotRead: what the system said ("permission denied")
};

// The line that names it: "skipped (time-out): /p/x.jpg" or
// "folder not read (permission denied): /p/d". The path is written as is;
// a terminal's user escapes it first (see skippedLineWith).
QString skippedLine(const SkippedItem& item);
// The same with the path already written out (escaped) by the caller.
QString skippedLineWith(const SkippedItem& item, const QString& shownPath);

// How many files (and folders) each reason left out.
using SkipCounts = std::array<std::int64_t, SkipReasonCount>;

// The system's error as a reason's detail: "permission denied", "path too long", ...
QString systemErrorText(int error);

// The reason a file that could not be looked at gets from the system's error:
// gone or replaced (ENOENT, ENOTDIR) vanished, a name too long path too long,
// anything else unreadable.
SkipReason reasonOfSystemError(int error);
