// SPDX-License-Identifier: GPL-3.0-or-later
// A key of the main window's language section read as a text, for texts that
// belong to no control of the box (the folder dialog's caption).
#pragma once

#include <QString>

namespace Folders {

// The text of keyId (such as "DD.Caption") in the section TFormMain of the
// current language, else of English, else fallback when there is no
// language manager or no such key.
QString formMainText(const QString& keyId, const QString& fallback);

} // namespace Folders
