// SPDX-License-Identifier: GPL-3.0-or-later
// Where the Help menu finds its documents: the installed documentation folder
// "<prefix>/share/doc/dorvane" beside the program's "bin", and, for a program
// run from its build tree, the source tree's documents.
#pragma once

#include <QString>
#include <QStringList>

namespace Documents {

// The user guide, the change log and the licence.
inline const QString Guide = QStringLiteral("guide.html");
inline const QString ChangeLog = QStringLiteral("CHANGELOG.html");
inline const QString License = QStringLiteral("LICENSE");

// The folders searched, in order, for a program in `programDirectory`.
QStringList folders(const QString& programDirectory);

// The first existing file `name` in those folders, or an empty text.
QString find(const QString& name, const QString& programDirectory);

} // namespace Documents
