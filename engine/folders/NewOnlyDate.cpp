// SPDX-License-Identifier: GPL-3.0-or-later
#include "folders/NewOnlyDate.h"

#include "defines/FileTime.h"
#include "language/Text.h"
#include "language/TextIds.h"

#include <QDateTime>

namespace Folders {

std::int64_t fileTimeOfLocalDate(QDate date) {
    // startOfDay() is in local time: two hours ahead of UTC, the result lies two hours before that
    // day's UTC midnight.
    return fileTimeOfUnixMs(date.startOfDay().toMSecsSinceEpoch());
}

QDate localDateOfFileTime(std::int64_t fileTime) {
    // The date is taken in local time, so a file time close to UTC midnight may give the
    // neighbouring day.
    return QDateTime::fromMSecsSinceEpoch(unixMsOfFileTime(fileTime)).date();
}

QString newOnlySinceText(std::int64_t fileTime, const QLocale& locale) {
    return fillIn(languageText(TextId::NewOnlySince),
                  {locale.toString(localDateOfFileTime(fileTime), QLocale::ShortFormat)});
}

QString chooseDateFirstText() {
    return languageText(TextId::ChooseDateFirst);
}

} // namespace Folders
