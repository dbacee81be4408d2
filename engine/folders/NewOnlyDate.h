// SPDX-License-Identifier: GPL-3.0-or-later
// The date of the new-files-only option as a file time (defines/FileTime.h),
// and its label. Pure apart from the local time zone and the language texts.
#pragma once

#include <QDate>
#include <QLocale>
#include <QString>

#include <cstdint>

namespace Folders {

// The file time of the start of date in local time (midnight, or the first
// valid moment where a clock change skips midnight), so that "since" a day
// means since that day began where the person is.
std::int64_t fileTimeOfLocalDate(QDate date);

// The local calendar date of a file time.
QDate localDateOfFileTime(std::int64_t fileTime);

// Text 16 ("Only new files\n(since %s)") with the local date of fileTime in
// locale's short date format.
QString newOnlySinceText(std::int64_t fileTime, const QLocale& locale);

// Text 17 ("Choose Date first... -->").
QString chooseDateFirstText();

} // namespace Folders
