// SPDX-License-Identifier: GPL-3.0-or-later
// File names and paths as menu captions: Qt reads "&" as a mnemonic marker
// and a tab as the start of a shortcut, and a line break would split the item,
// so a name is shown with "&" doubled and each control character replaced by
// its visible symbol (U+2400 + code, e.g. a line feed as U+240A).
#pragma once

#include <QString>

QString menuCaption(const QString& name);

// The name with each control character replaced by its visible symbol, for
// plain-text labels, which show "&" as it is.
QString visibleText(const QString& name);
