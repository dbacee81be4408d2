// SPDX-License-Identifier: GPL-3.0-or-later
// The library's heap. jemalloc's own entry points are called by name so that the
// heap stays jemalloc's even where the process's malloc is someone else's. The
// sanitizer build routes to the C library instead, where AddressSanitizer can
// watch every block.
#include "dorvane/core.h"

#include <cstdlib>
#include <limits>

#ifndef DORVANE_SYSTEM_ALLOCATOR
#include <jemalloc/jemalloc.h>
#endif

namespace {

#ifdef DORVANE_SYSTEM_ALLOCATOR
void* heapAlloc(size_t size) {
    return std::malloc(size);
}
void* heapZeroed(size_t size) {
    return std::calloc(1, size);
}
void* heapResize(void* block, size_t size) {
    return std::realloc(block, size);
}
void heapFree(void* block) {
    std::free(block);
}
#else
void* heapAlloc(size_t size) {
    return mallocx(size, 0);
}
void* heapZeroed(size_t size) {
    return mallocx(size, MALLOCX_ZERO);
}
void* heapResize(void* block, size_t size) {
    return rallocx(block, size, 0);
}
void heapFree(void* block) {
    dallocx(block, 0);
}
#endif

// jemalloc leaves zero-byte requests undefined; a one-byte block keeps the
// "distinct non-null pointer" promise of malloc(0).
size_t atLeastOne(size_t size) {
    return size == 0 ? 1 : size;
}

} // namespace

extern "C" {

void* coreAlloc(size_t size) {
    return heapAlloc(atLeastOne(size));
}

void* coreCalloc(size_t count, size_t size) {
    if (size != 0 && count > std::numeric_limits<size_t>::max() / size) {
        return nullptr;
    }
    return heapZeroed(atLeastOne(count * size));
}

void* coreRealloc(void* block, size_t size) {
    if (block == nullptr) {
        return coreAlloc(size);
    }
    if (size == 0) {
        heapFree(block);
        return nullptr;
    }
    return heapResize(block, size);
}

void coreFree(void* block) {
    if (block != nullptr) {
        heapFree(block);
    }
}

} // extern "C"
