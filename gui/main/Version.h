// SPDX-License-Identifier: GPL-3.0-or-later
// The program's version and title, from the build's project version.
#pragma once

#include <QString>

namespace Version {

// " 1.02.3" when the third part is not zero, else " 1.02": the minor part has
// at least two digits.
QString suffix(int major, int minor, int patch);

// The build's version as "major.minor.patch".
QString text();

// "Dorvane" followed by the suffix of the build's version.
QString applicationTitle();

} // namespace Version
