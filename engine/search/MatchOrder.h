// SPDX-License-Identifier: GPL-3.0-or-later
// The order in which a group's matches are shown: the most similar first,
// equal differences by the natural order of the other file's name.
// Pure; any thread.
#pragma once

#include "model/Results.h"

// The order of two files by their paths: natural order (case-sensitive), and
// where that sees no difference ("a 1" and "a1", "img01" and "img1") the
// bytes of the paths, so that only the same path ties. -1, 0 or 1.
int pathOrder(const TMatrix& a, const TMatrix& b);

// True when a comes before b: a match whose other entry is valid comes before
// one whose other entry is not (or is missing); then the smaller difference;
// at equal differences pathOrder of the other files. A strict weak order, so
// it is safe for the standard sorts; matches of one group never tie.
bool matchLess(const TMRes& a, const TMRes& b);
