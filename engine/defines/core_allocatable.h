// SPDX-License-Identifier: GPL-3.0-or-later
// A base class whose objects (and arrays of them) live on the core library's
// heap. A failed allocation raises core_bad_alloc. Not for over-aligned types:
// the heap aligns for fundamental types only.
#pragma once

#include "defines/core_allocator.h"

#include <cstddef>

class core_allocatable {
public:
    static void* operator new(std::size_t size);
    static void* operator new[](std::size_t size);
    static void operator delete(void* block) noexcept;
    static void operator delete[](void* block) noexcept;

protected:
    core_allocatable() = default;
    ~core_allocatable() = default;
};
