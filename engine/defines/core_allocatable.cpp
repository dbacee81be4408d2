// SPDX-License-Identifier: GPL-3.0-or-later
#include "defines/core_allocatable.h"

#include <dorvane/core.h>

namespace {

// Both new forms share this so each raises core_bad_alloc instead of returning null, which a
// throwing operator new must not do.
void* allocateOrThrow(std::size_t size) {
    void* block = coreAlloc(size);
    if (block == nullptr) {
        throw core_bad_alloc(SourcePosition::here());
    }
    return block;
}

} // namespace

void* core_allocatable::operator new(std::size_t size) {
    return allocateOrThrow(size);
}

void* core_allocatable::operator new[](std::size_t size) {
    return allocateOrThrow(size);
}

// Blocks came from coreAlloc in the new forms, so they go back through coreFree, never the global
// delete.
void core_allocatable::operator delete(void* block) noexcept {
    coreFree(block);
}

void core_allocatable::operator delete[](void* block) noexcept {
    coreFree(block);
}
