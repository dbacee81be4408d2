// SPDX-License-Identifier: GPL-3.0-or-later
// Natural order for people: "img2" < "img10". Pure and thread-safe.
#pragma once

#include <QStringView>

// The strnatcmp rules on UTF-16 code units: white space (the C locale's: space,
// \t \n \v \f \r) is skipped; runs of decimal digits compare as numbers, or as
// fractions digit by digit when either run starts with '0' ("img02" < "img1");
// everything else compares by code unit, after upper-casing when ignoreCase is
// set. Returns -1, 0 or 1. "a 1" equals "a1"; an empty string is smaller than
// any other.
int naturalCompare(QStringView a, QStringView b, bool ignoreCase);
