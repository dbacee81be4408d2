// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowCacheHost.h"

#include "Dialogs.h"

#include "LanguageWidgets.h"
#include "components/CacheDialogs.h"
#include "components/FormRechooseDrive.h"
#include "language/LanguageManager.h"

TWindowCacheHost::TWindowCacheHost(QWidget& window, Dialogs& dialogs)
    : window_(window), dialogs_(dialogs) {}

Datastore::VolumeAnswer
TWindowCacheHost::chooseVolume(const QString& missingKey,
                               const std::vector<Datastore::Drives::Drive>& volumes,
                               Datastore::Drives::Drive& chosen) {
    // A new DialogCacheHost is made for each call. It translates each drive dialog when a language
    // manager exists, and shows the dialog through the window's Dialogs.
    DialogCacheHost drives(
        &window_,
        [](TFormRechooseDrive& dialog) {
            if (TLanguageManager* manager = TLanguageManager::instance()) {
                manager->translate(&dialog, Language::widgetTable());
            }
        },
        [this](QDialog& dialog) { return dialogs_.runDialog(dialog); });
    // The answer and the chosen drive both come from DialogCacheHost.
    return drives.chooseVolume(missingKey, volumes, chosen);
}

bool TWindowCacheHost::confirmDeleteCache(const QString& caption, const QString& text) {
    // The message box is owned by the main window, and the final false is passed on to
    // Dialogs::question.
    return dialogs_.question(&window_, caption, text, false);
}
