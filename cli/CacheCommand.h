// SPDX-License-Identifier: GPL-3.0-or-later
// dorvane-cli cache: what the cache holds, keeping it in step with the disks
// (purge), and starting again with an empty one (delete).
#pragma once

#include "cache/Purger.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <utility>

namespace Cli {

struct CacheOptions {
    enum class Action { Info, Purge, Delete };
    Action action = Action::Info;
    QString dataDir;
    // purge: what happens to a volume that is not mounted and has no --map.
    Datastore::VolumeAnswer missing = Datastore::VolumeAnswer::Skip;
    QList<std::pair<QString, QString>> maps; // volume key, mount point
    bool yes = false;                        // delete without asking
    bool verbose = false;
};

// The words after "cache". Raises UsageError.
CacheOptions parseCache(const QStringList& words);

// Runs the action; the exit code (130 when Ctrl+C stopped a purge).
int cacheCommand(const CacheOptions& options, std::FILE* out);

} // namespace Cli
