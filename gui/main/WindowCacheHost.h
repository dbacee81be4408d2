// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's answers to the cache commands: the drive dialog (shown
// through the window's Dialogs, translated) for every volume that is not
// mounted, and the Delete Cache question as a message box with No as the
// default.
#pragma once

#include "cache/Purger.h"

class Dialogs;
class QWidget;

class TWindowCacheHost : public Datastore::CacheHost {
public:
    TWindowCacheHost(QWidget& window, Dialogs& dialogs);

    Datastore::VolumeAnswer chooseVolume(const QString& missingKey,
                                         const std::vector<Datastore::Drives::Drive>& volumes,
                                         Datastore::Drives::Drive& chosen) override;
    bool confirmDeleteCache(const QString& caption, const QString& text) override;

private:
    QWidget& window_;
    Dialogs& dialogs_;
};

// A host that has had its question answered with Yes already.
class TAnsweredCacheHost : public Datastore::CacheHost {
public:
    explicit TAnsweredCacheHost(Datastore::CacheHost& inner) : inner_(inner) {}
    Datastore::VolumeAnswer chooseVolume(const QString& missingKey,
                                         const std::vector<Datastore::Drives::Drive>& volumes,
                                         Datastore::Drives::Drive& chosen) override {
        return inner_.chooseVolume(missingKey, volumes, chosen);
    }
    bool confirmDeleteCache(const QString&, const QString&) override { return true; }

private:
    Datastore::CacheHost& inner_;
};
