// SPDX-License-Identifier: GPL-3.0-or-later
// Search modes: which pairs of files may be compared at all. A comparator
// gives every entry a directory key; the comparison engine then compares
// every pair, only pairs with equal keys, or only pairs with different keys.
#pragma once

#include "model/TMatrix.h"

#include <QString>

#include <cstdint>
#include <map>

namespace DirComparator {

class Base {
public:
    virtual ~Base() = default;
    // Writes entry.dirKey from entry's file name.
    virtual void assignKey(TMatrix& entry) = 0;

protected:
    // Path -> key, walked in ascending code-unit order.
    std::map<QString, std::uint32_t> keys_;
    std::uint32_t nextKey_ = 0;
};

// Normal search: one key (0) for every entry, so every pair is compared.
class Normal : public Base {
public:
    void assignKey(TMatrix& entry) override;
};

// Inclusive and exclusive search: one key per directory of the file name
// (the text before its last '/'), compared exactly, numbered as met.
class InEx : public Base {
public:
    void assignKey(TMatrix& entry) override;
};

// List inclusive and exclusive search: the key of the input folder that
// holds the file. Folders are registered with addFolder before any key is
// assigned; of several folders holding a file, the first in ascending
// code-unit order wins (the outermost, as a folder sorts before the folders
// inside it).
class List : public Base {
public:
    // Registers an input folder, exactly as given; a folder given twice keeps
    // the later number.
    void addFolder(const QString& path);

    // Raises Threads::Exception "did not find <directory>\n<file name>" when
    // no folder holds the file.
    void assignKey(TMatrix& entry) override;

    // Whether folder holds directory: with one trailing '/' of folder removed,
    // directory equals it or begins with it followed by '/'. "/pics" holds
    // "/pics" and "/pics/2009" but not "/pics2"; "/" holds every directory.
    static bool contains(const QString& folder, const QString& directory);
};

} // namespace DirComparator
