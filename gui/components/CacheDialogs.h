// SPDX-License-Identifier: GPL-3.0-or-later
// The window's answers to the cache commands' questions: the drive dialog for
// each volume that is not mounted, and the Delete Cache question box.
//
// Use: DialogCacheHost host(mainWindow); Datastore::purge(store, host);
// Datastore::deleteCache(store, host). Main thread only.
#pragma once

#include "cache/Purger.h"
#include "components/DialogRunner.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class TFormRechooseDrive;

class DialogCacheHost : public Datastore::CacheHost {
public:
    // Called with each new drive dialog before it is shown, after the
    // process-wide language manager (when set) has translated it.
    using Prepare = std::function<void(TFormRechooseDrive& dialog)>;

    // The dialogs belong to `owner` (may be null); `runner` shows them.
    explicit DialogCacheHost(QWidget* owner, Prepare prepare = {},
                             Components::DialogRunner runner = Components::execDialog);

    // Shows TFormRechooseDrive for the volume; its answer and chosen volume.
    Datastore::VolumeAnswer chooseVolume(const QString& missingKey,
                                         const std::vector<Datastore::Drives::Drive>& volumes,
                                         Datastore::Drives::Drive& chosen) override;
    // A question box with Yes and No, No the default; true for Yes.
    bool confirmDeleteCache(const QString& caption, const QString& text) override;

private:
    QPointer<QWidget> owner_;
    Prepare prepare_;
    Components::DialogRunner runner_;
};
