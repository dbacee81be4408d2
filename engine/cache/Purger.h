// SPDX-License-Identifier: GPL-3.0-or-later
// Keeping the cache in step with the disks: Purge removes what no longer
// exists and lets the person re-map or drop volumes that are not mounted;
// Delete Cache starts again with an empty file.
//
// Threads: purge and deleteCache run on the main thread (they wait for their
// worker with Threads::Thread::run, which keeps dispatching events). The
// PurgerThread works on its own connection; it reads abortRequested without a
// lock and stops at its next row. No getter may exist while either runs.
//
// The person's questions go through CacheHost: the program's window shows
// its dialogs, the command line and the tests answer in their own way.
#pragma once

#include "Threads/Threads.h"
#include "cache/IdProvider.h"
#include "cache/Store.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Datastore {

// How the person answered for a volume that is not mounted.
enum class VolumeAnswer {
    Ok,     // its folders belong to the chosen volume from now on
    Delete, // drop the volume and everything cached for it
    Cancel, // stop the purge here
    Skip,   // leave the volume as it is
};

class CacheHost {
public:
    virtual ~CacheHost() = default;
    // missingKey's volume is not mounted; volumes are the mounted ones (with
    // their row ids). On Ok, chosen is set to one of volumes.
    virtual VolumeAnswer chooseVolume(const QString& missingKey,
                                      const std::vector<Drives::Drive>& volumes,
                                      Drives::Drive& chosen) = 0;
    // The Delete Cache question (No is the default answer); true for Yes.
    virtual bool confirmDeleteCache(const QString& caption, const QString& text) = 0;
};

// The row ids of the mounted volumes, "1,2,5", in mount-point order.
QString volumeIdList(Base& connection);

// "cache::purgerthread": checks every folder and file of the mounted volumes
// on disk and deletes the rows of those that are gone or changed.
class PurgerThread : public Base, public Threads::Thread {
public:
    PurgerThread(std::shared_ptr<Datastore::Shared> shared, QString idList);

    // After the run: folders and files found stale (the 708 count; file rows
    // that went with their folder are not counted).
    std::int64_t purged() const noexcept { return purged_; }

protected:
    // 1 when both phases ran, 0 when stopped after the folder phase.
    std::int32_t execute(void* parameter) override;

private:
    const QString idList_;
    std::int64_t purged_ = 0;
};

struct PurgeResult {
    bool cancelled = false; // the person answered Cancel: nothing was checked
    bool completed = false; // both phases ran (no abort)
    std::int64_t purged = 0;
};

// The Purge command's work on the store's connection: drops unmounted volume
// rows without folders, asks about the other unmounted volumes one by one,
// runs the PurgerThread, compacts the file (VACUUM), and empties the store's
// path cache. Raises SQLite::Exception.
PurgeResult purge(Store& store, CacheHost& host);

// Deletes one file for good. Raises when the file is still there.
using RemoveFunction = std::function<void(const QString& path)>;
// FileOps::removeFile without the trash.
void removePermanently(const QString& path);

// The Delete Cache command: asks first; on Yes closes the store, deletes the
// cache file with its log and shared-memory files, re-reads the volume
// table, makes a new empty cache and a new store (keeping the store's
// flags), and logs 601. False when the answer was No. When the file cannot
// be deleted, a store over the old file is put back and the failure raised:
// the cache is never reported deleted while it is still there.
bool deleteCache(std::unique_ptr<Store>& store, CacheHost& host,
                 const RemoveFunction& remove = removePermanently);

} // namespace Datastore
