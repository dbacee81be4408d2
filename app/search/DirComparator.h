// SPDX-License-Identifier: GPL-3.0-or-later
// Search modes: which pairs of files may be compared at all. A comparator
// gives every entry a directory key; the comparison engine then compares
// every pair, only pairs with equal keys, or only pairs with different keys.
#pragma once

#include "search/TMatrix.h"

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

} // namespace DirComparator
