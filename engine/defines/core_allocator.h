// SPDX-License-Identifier: GPL-3.0-or-later
// Memory of the program's containers comes from the core library's heap, so
// that one allocator serves the whole process. A failed allocation raises
// core_bad_alloc, a std::bad_alloc that knows where it was raised.
#pragma once

#include "defines/SourcePosition.h"

#include <dorvane/core.h>

#include <cstddef>
#include <limits>
#include <new>

// The standard allocation failure ("bad allocation") with the position of the
// allocation that failed.
class core_bad_alloc : public std::bad_alloc {
public:
    explicit core_bad_alloc(SourcePosition where) noexcept : where_(where) {}
    const char* what() const noexcept override { return "bad allocation"; }
    SourcePosition where() const noexcept { return where_; }

private:
    SourcePosition where_;
};

// A standard allocator over coreAlloc/coreFree. Stateless: every instance can
// free what any other allocated. Blocks are aligned for any fundamental type;
// over-aligned types are refused at compile time.
template <class T>
struct core_allocator {
    using value_type = T;

    static_assert(alignof(T) <= alignof(std::max_align_t),
                  "the core library's heap does not align beyond max_align_t");

    core_allocator() noexcept = default;
    template <class U>
    core_allocator(const core_allocator<U>&) noexcept {}

    [[nodiscard]] T* allocate(std::size_t count) {
        if (count > std::numeric_limits<std::size_t>::max() / sizeof(T)) {
            throw core_bad_alloc(SourcePosition::here());
        }
        void* block = coreAlloc(count * sizeof(T));
        if (block == nullptr) {
            throw core_bad_alloc(SourcePosition::here());
        }
        return static_cast<T*>(block);
    }

    void deallocate(T* block, std::size_t) noexcept { coreFree(block); }

    template <class U>
    bool operator==(const core_allocator<U>&) const noexcept {
        return true;
    }
};
