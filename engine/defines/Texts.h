// SPDX-License-Identifier: GPL-3.0-or-later
// Texts for people: byte counts, file dates and times, the log-book stamp.
// Each function returns a new string and may be called on any thread.
#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

// Byte count with one of the units "b", "KB", "MB", "GB" (1024 steps, the next
// unit once a value passes 900): 899 -> "899 b", 900 -> "0.88 KB",
// 1572864 -> "1.50 MB".
QString sizeText(std::uint64_t bytes);

// A file time (100 ns units since 1601-01-01 UTC) as a point in time.
QDateTime fileTimeToDateTime(std::int64_t fileTime);

// The file time's local date in the user's short date format.
QString dateText(std::int64_t fileTime);

// The file time's local time of day on a 24-hour clock, "HH:mm:ss".
QString timeText(std::int64_t fileTime);

// The current local time as "[%H:%M:%S] ", the start of every log-book line.
QString logTimeStamp();
