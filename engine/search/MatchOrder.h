// SPDX-License-Identifier: GPL-3.0-or-later
// The order in which a group's matches are shown: the most similar first,
// equal differences by the natural order of the other file's name.
// Pure; any thread.
#pragma once

#include "model/Results.h"

// True when a comes before b: a match whose other entry is valid comes before
// one whose other entry is not (or is missing); then the smaller difference;
// at equal differences the natural order (case-sensitive) of the other files'
// paths. A strict weak order, so it is safe for the standard sorts.
bool matchLess(const TMRes& a, const TMRes& b);
