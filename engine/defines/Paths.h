// SPDX-License-Identifier: GPL-3.0-or-later
// Splitting a path at its last '/'. Pure text operations: nothing is looked up
// on disk, and the path is not cleaned.
#pragma once

#include <QString>

// The text before the last '/', without it ("/a/b.jpg" -> "/a", "/b.jpg" -> "");
// the whole path when it holds no '/' ("b.jpg" -> "b.jpg").
QString dirOf(const QString& path);

// The text after the last '/' ("/a/b.jpg" -> "b.jpg", "/a/" -> ""); the whole
// path when it holds no '/'.
QString nameOf(const QString& path);
