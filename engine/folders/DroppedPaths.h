// SPDX-License-Identifier: GPL-3.0-or-later
// The local paths among dropped addresses (a text/uri-list). Pure: nothing is
// looked up on disk.
#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

namespace Folders {

// The local file paths of the file: addresses, in order. Other schemes
// (http:, ftp:, ...) and file: addresses naming another host are left out:
// a "//host/share" path would read as a local folder once cleaned.
QStringList localPathsOf(const QList<QUrl>& urls);

// Whether the addresses hold at least one local path; for accepting a drag
// before anything is read.
bool hasLocalPath(const QList<QUrl>& urls);

} // namespace Folders
