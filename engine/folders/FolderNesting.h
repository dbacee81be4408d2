// SPDX-License-Identifier: GPL-3.0-or-later
// Which folders of a list lie inside another one. Paths are compared exactly
// (case-sensitive) and split at '/'; nothing is looked up on disk. A trailing
// '/' does not count: "/pics/" and "/pics" are the same folder. Pure.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace Folders {

// True when folder lies strictly below parent: "/pics/2009" is inside "/pics"
// and inside "/", "/pics2" and "/pics" itself are not inside "/pics".
bool isInsideFolder(QStringView folder, QStringView parent);

// The folders of the list that lie inside another folder of the list, in the
// list's order. A folder listed twice is not inside itself.
QStringList foldersInsideOthers(const QStringList& folders);

} // namespace Folders
