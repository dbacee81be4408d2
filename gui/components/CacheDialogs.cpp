// SPDX-License-Identifier: GPL-3.0-or-later
#include "components/CacheDialogs.h"

#include "LanguageWidgets.h"
#include "components/FormRechooseDrive.h"
#include "language/LanguageManager.h"

#include <QMessageBox>

DialogCacheHost::DialogCacheHost(QWidget* owner, Prepare prepare, Components::DialogRunner runner)
    : owner_(owner), prepare_(std::move(prepare)), runner_(std::move(runner)) {
    // A null runner falls back to execDialog, so runner_ can always be called.
    if (!runner_) {
        runner_ = Components::execDialog;
    }
}

Datastore::VolumeAnswer
DialogCacheHost::chooseVolume(const QString& missingKey,
                              const std::vector<Datastore::Drives::Drive>& volumes,
                              Datastore::Drives::Drive& chosen) {
    // owner_ is a QPointer and becomes null if the owner has gone, leaving the dialog without a
    // parent.
    TFormRechooseDrive dialog(missingKey, volumes, owner_);
    if (TLanguageManager* manager = TLanguageManager::instance()) {
        manager->translate(&dialog, Language::widgetTable());
    }
    if (prepare_) {
        prepare_(dialog);
    }
    runner_(dialog);
    // Every answer other than Ok is passed on unchanged and chosen is left as it was.
    if (dialog.answer() != Datastore::VolumeAnswer::Ok) {
        return dialog.answer();
    }
    const std::optional<Datastore::Drives::Drive> choice = dialog.chosen();
    if (!choice) {
        // OK is only enabled with a volume chosen; without one nothing changes.
        return Datastore::VolumeAnswer::Skip;
    }
    // chosen is written only for Ok with a volume picked.
    chosen = *choice;
    return Datastore::VolumeAnswer::Ok;
}

bool DialogCacheHost::confirmDeleteCache(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    owner_);
    box.setDefaultButton(QMessageBox::No);
    // With No as the escape button, Escape answers No, so only an explicit Yes returns true.
    box.setEscapeButton(QMessageBox::No);
    runner_(box);
    return box.clickedButton() == box.button(QMessageBox::Yes);
}
