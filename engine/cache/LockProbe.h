// SPDX-License-Identifier: GPL-3.0-or-later
// Whether another program holds the cache's write lock. The program waits
// minutes for a busy cache, which suits a window that shows it is busy; a
// command should say at once that someone else has the cache.
#pragma once

#include "cache/DatastoreDB.h"

#include <QString>

namespace Datastore {

// Asks for the write lock for at most waitMs and lets it go again. A missing
// or unopenable file counts as free: making or replacing it is the cache
// check's business.
bool lockedByAnotherProgram(const QString& fileName = CacheFileName, int waitMs = 3000);

} // namespace Datastore
