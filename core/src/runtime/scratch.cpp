// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/scratch.h"

#include "dorvane/core.h"

#include <mutex>
#include <pthread.h>
#include <unordered_set>

namespace dorvane::runtime {
namespace {

// The slot and the blocks handed out in it. The block registry lets
// scratchSlotRelease free the blocks of threads that are still alive, which
// a thread-exit destructor alone would leak on every restart of the library.
struct Slot {
    std::mutex lock;
    pthread_key_t key{};
    bool valid = false;
    std::unordered_set<uint32_t*> blocks;
};

Slot& slot() {
    static Slot* instance = new Slot; // lives as long as any thread may end
    return *instance;
}

void freeBlockAtThreadExit(void* block) {
    Slot& s = slot();
    std::lock_guard guard(s.lock);
    if (s.blocks.erase(static_cast<uint32_t*>(block)) != 0) {
        coreFree(block);
    }
}

} // namespace

void scratchSlotCreate() {
    Slot& s = slot();
    std::lock_guard guard(s.lock);
    if (!s.valid && pthread_key_create(&s.key, freeBlockAtThreadExit) == 0) {
        s.valid = true;
    }
}

void scratchSlotRelease() {
    Slot& s = slot();
    std::lock_guard guard(s.lock);
    if (!s.valid) {
        return;
    }
    pthread_key_delete(s.key);
    s.valid = false;
    for (uint32_t* block : s.blocks) {
        coreFree(block);
    }
    s.blocks.clear();
}

uint32_t* threadScratch() {
    Slot& s = slot();
    // The key is only written by coreInit/coreUninit, which never overlap
    // with signature work, so reading it here needs no lock.
    if (!s.valid) {
        return nullptr;
    }
    if (auto* block = static_cast<uint32_t*>(pthread_getspecific(s.key))) {
        return block;
    }
    auto* block = static_cast<uint32_t*>(coreCalloc(kScratchAccumulators, sizeof(uint32_t)));
    if (block == nullptr) {
        return nullptr;
    }
    std::lock_guard guard(s.lock);
    s.blocks.insert(block);
    pthread_setspecific(s.key, block);
    return block;
}

} // namespace dorvane::runtime
