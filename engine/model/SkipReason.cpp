// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SkipReason.h"

#include <cerrno>
#include <cstring>

// A value that matches none of the cases, such as one cast from an out-of-range number, falls
// through the switch to "unknown".
QString skipReasonText(SkipReason reason) {
    switch (reason) {
    case SkipReason::Unreadable:
        return QStringLiteral("unreadable");
    case SkipReason::Broken:
        return QStringLiteral("broken");
    case SkipReason::TooLarge:
        return QStringLiteral("too large");
    case SkipReason::TimeOut:
        return QStringLiteral("time-out");
    case SkipReason::VideoFailure:
        return QStringLiteral("video failure");
    case SkipReason::PathTooLong:
        return QStringLiteral("path too long");
    case SkipReason::Vanished:
        return QStringLiteral("vanished");
    case SkipReason::FolderNotRead:
        return QStringLiteral("folder not read");
    }
    return QStringLiteral("unknown");
}

// The key is the reason's text with each space made a hyphen, so TooLarge gives "too large" and
// then "too-large", and FolderNotRead gives "folder-not-read".
QString skipReasonKey(SkipReason reason) {
    return skipReasonText(reason).replace(u' ', u'-');
}

// A folder's line shows the system's detail in place of a reason text. Every other reason shows
// its own text: TimeOut with "/p/x.jpg" gives "skipped (time-out): /p/x.jpg".
QString skippedLineWith(const SkippedItem& item, const QString& shownPath) {
    if (item.reason == SkipReason::FolderNotRead) {
        return QStringLiteral("folder not read (%1): %2").arg(item.detail, shownPath);
    }
    return QStringLiteral("skipped (%1): %2").arg(skipReasonText(item.reason), shownPath);
}

QString skippedLine(const SkippedItem& item) {
    return skippedLineWith(item, item.path);
}

// ENAMETOOLONG, EACCES and EPERM get fixed wording. The first matches skipReasonText(PathTooLong),
// and the last two both read "permission denied".
QString systemErrorText(int error) {
    if (error == ENAMETOOLONG) {
        return QStringLiteral("path too long");
    }
    if (error == EACCES || error == EPERM) {
        return QStringLiteral("permission denied");
    }
    // The text from strerror is decoded from the local 8-bit encoding. Only its first character is
    // lowered, so it reads inside the parentheses of a skipped line, and an empty text is returned
    // as it is.
    QString text = QString::fromLocal8Bit(std::strerror(error));
    if (!text.isEmpty()) {
        text[0] = text.at(0).toLower();
    }
    return text;
}

// Only ENOENT, ENOTDIR and ENAMETOOLONG have reasons of their own. EACCES and every other error
// become Unreadable.
SkipReason reasonOfSystemError(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return SkipReason::Vanished;
    case ENAMETOOLONG:
        return SkipReason::PathTooLong;
    default:
        return SkipReason::Unreadable;
    }
}
