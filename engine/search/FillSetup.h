// SPDX-License-Identifier: GPL-3.0-or-later
// What the filling stage needs besides the file list: where signatures are
// cached, what computes them on a miss, and how many workers share the files.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace Datastore {
class ImageLoader;
class Shared;
} // namespace Datastore

struct FillSetup {
    // The cache every worker's getter connects to.
    std::shared_ptr<Datastore::Shared> store;
    // Computes signatures on a cache miss, on the workers' threads; not owned.
    // It must outlive every worker: a worker that the stage gave up on (the
    // person ended a stalled stage) may still be inside it after fill returns.
    Datastore::ImageLoader& loader;
    // Number of workers; 0 or less takes defaultThreadCount().
    std::int32_t threadCount = 0;
    // How long the stage waits without hearing from any worker before it asks
    // the person whether to go on.
    std::chrono::milliseconds watchdog{60000};
};
