// SPDX-License-Identifier: GPL-3.0-or-later
#include "defines/Texts.h"

#include "defines/FileTime.h"

#include <QLocale>

#include <ctime>

QString sizeText(std::uint64_t bytes) {
    double value = static_cast<double>(bytes);
    const char* unit = "b";
    bool scaled = false;
    // Below 900 bytes the value stays unscaled, so 899 prints "899 b"; from 900 on it is divided
    // by 1024, and 900 becomes "0.88 KB".
    if (bytes >= 900) {
        value *= 1.0 / 1024;
        unit = "KB";
        scaled = true;
    }
    // Each further step divides again once the value exceeds 900: 1 000 000 bytes gives 976.56 KB,
    // then "0.95 MB".
    if (value > 900) {
        value *= 1.0 / 1024;
        unit = "MB";
    }
    if (value > 900) {
        value *= 1.0 / 1024;
        unit = "GB";
    }
    return QString::asprintf(scaled ? "%.2f %s" : "%.0f %s", value, unit);
}

QDateTime fileTimeToDateTime(std::int64_t fileTime) {
    // Conversion goes through Unix milliseconds, so the 100 ns units below a millisecond are
    // dropped.
    return QDateTime::fromMSecsSinceEpoch(unixMsOfFileTime(fileTime), Qt::UTC);
}

// Shown in local time, as a file manager shows the same file.
QString dateText(std::int64_t fileTime) {
    return QLocale::system().toString(fileTimeToDateTime(fileTime).toLocalTime().date(),
                                      QLocale::ShortFormat);
}

QString timeText(std::int64_t fileTime) {
    return fileTimeToDateTime(fileTime).toLocalTime().time().toString(QStringLiteral("HH:mm:ss"));
}

QString logTimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r is the reentrant form, so stamps taken on several threads do not share the
    // static result of localtime.
    localtime_r(&now, &local);
    char text[32];
    // strftime returns the written length without the terminator, so the trailing space stays part
    // of the stamp.
    const std::size_t length = std::strftime(text, sizeof text, "[%H:%M:%S] ", &local);
    return QString::fromLatin1(text, static_cast<qsizetype>(length));
}
