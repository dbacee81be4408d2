// SPDX-License-Identifier: GPL-3.0-or-later
// Message texts by number for code that runs with or without the program's
// language manager (the command line before it made one, the tests).
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The current language's text `id` when a manager is set, else the built-in
// English text, else the manager's "not found" text. Any thread.
QString languageText(std::int32_t id);

// Fills the "%s" and "%d" of a message text in order, without interpreting
// anything else in it (a '%' in a file name stays as it is).
QString fillIn(QString text, const QStringList& values);
