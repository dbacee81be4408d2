// SPDX-License-Identifier: GPL-3.0-or-later
#include "components/CacheDialogs.h"

DialogCacheHost::DialogCacheHost(QWidget* owner, Prepare prepare, Components::DialogRunner runner)
    : owner_(owner), prepare_(std::move(prepare)), runner_(std::move(runner)) {}

Datastore::VolumeAnswer DialogCacheHost::chooseVolume(const QString&,
                                                      const std::vector<Datastore::Drives::Drive>&,
                                                      Datastore::Drives::Drive&) {
    return Datastore::VolumeAnswer::Skip;
}

bool DialogCacheHost::confirmDeleteCache(const QString&, const QString&) {
    return false;
}
