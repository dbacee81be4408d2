// SPDX-License-Identifier: GPL-3.0-or-later
// The window's side of the settings: loading them into the controls in their
// order, writing the controls back, the profile menu and the accepted types.
#include "TFormMain.h"

#include "LogBook.h"
#include "OptGroup.h"
#include "RuleList.h"
#include "RuleOrder.h"
#include "ThresholdBox.h"
#include "ui_TFormMain.h"

#include "folders/TFolderBox.h"
#include "language/Text.h"
#include "language/TextIds.h"
#include "search/AcceptFilter.h"
#include "settings/CommaText.h"
#include "settings/Profiles.h"
#include "settings/Settings.h"
#include "settings/SettingsError.h"
#include "settings/ThresholdPresets.h"
#include "settings/UpdateMerge.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

void TFormMain::loadSettings() {
    Settings& settings = *settings_;
    try {
        if (UpdateMerge::merge(settings, UpdateMerge::pathIn(programDirectory_))) {
            dialogs().information(this, languageText(TextId::InformationCaption),
                                  languageText(TextId::ConfigurationUpdated));
        }
    } catch (const ESettings& failure) {
        // The merged values are in memory; only the file could not be written.
        showFailure(failure);
    }

    optGroup_->setValue(settings.searchType());

    ui_->CheckAutoNullFiles->setChecked(settings.autoNullDelete());
    // The recursion is read when each search starts.
    ui_->CheckListRecurse->setChecked(settings.listRecurse());
    ui_->CheckListAutoload->setChecked(settings.listAutoload());
    ui_->CheckCacheMC->setChecked(settings.cacheMC());
    ui_->CheckCacheNM->setChecked(settings.cacheNM());
    ui_->CheckPriority->setChecked(settings.lowPriority());
    ui_->CheckBroken->setChecked(settings.deleteBroken());

    autoDeleteLimit_ = settings.saoLevel();
    useRecycleBin_ = !settings.noBin();
    alternateImageApp_ = settings.alternateImgApp();
    threadCount_ = settings.numThreads();
    log(QStringLiteral("Using %1 Threads").arg(threadCount_));

    presets_->setPresets(thresholdPresets(settings.chooseFrom(), autoDeleteLimit_));
    ui_->Threshold->setValue(settings.threshold());

    RuleList::arrange(ui_->SAO, RuleOrder::apply(RuleList::codes(ui_->SAO), settings.saoOrder()));
    buildAcceptFilter();

    if (settings.listAutoload()) {
        folderBox().clearFolders();
        // A folder of the saved list may be gone (an unplugged disk, a
        // renamed folder): the person learns which, and it is not searched.
        QStringList present;
        for (const QString& folder : settings.listAutoloadList()) {
            if (QFileInfo(folder).isDir()) {
                present.append(folder);
            } else {
                log(fillIn(languageText(TextId::FolderNotFound), {folder}));
            }
        }
        folderBox().addFolders(present);
    }
}

void TFormMain::writeControls() {
    Settings& settings = *settings_;
    settings.setThreshold(ui_->Threshold->value());
    settings.setSearchType(optGroup_->value());
    settings.setAutoNullDelete(ui_->CheckAutoNullFiles->isChecked());
    settings.setLowPriority(ui_->CheckPriority->isChecked());
    settings.setDeleteBroken(ui_->CheckBroken->isChecked());
    settings.setCacheMC(ui_->CheckCacheMC->isChecked());
    settings.setCacheNM(ui_->CheckCacheNM->isChecked());
    settings.setListRecurse(ui_->CheckListRecurse->isChecked());
    settings.setListAutoload(ui_->CheckListAutoload->isChecked());
    settings.setListAutoloadList(folderBox().folders());
    settings.setSaoOrder(RuleList::codes(ui_->SAO));
}

void TFormMain::saveSettings() {
    writeControls();
    settings_->save();
}

void TFormMain::buildAcceptFilter() {
    acceptFilter_ = AcceptFilter::build(formatCommaText(settings_->allowedTypes()));
}

void TFormMain::fillProfileMenu() {
    QMenu* menu = ui_->Profile;
    // "Save current..." and its separator stay; the profiles follow.
    const QList<QAction*> entries = menu->actions();
    for (qsizetype i = 2; i < entries.size(); ++i) {
        menu->removeAction(entries[i]);
        entries[i]->deleteLater();
    }
    const QStringList names = Profiles::list(dataDirectory_);
    for (const QString& name : names) {
        QString caption = name;
        caption.replace(u'&', QStringLiteral("&&"));
        QAction* entry = menu->addAction(caption);
        entry->setObjectName(QStringLiteral("ProfileEntry"));
        connect(entry, &QAction::triggered, this,
                [this, name] { guarded([this, &name] { loadProfile(name); }); });
    }
}

void TFormMain::saveProfile() {
    const std::optional<QString> name =
        dialogs().askText(this, QStringLiteral("Profile:"), QString());
    if (!name || name->isEmpty()) {
        return;
    }
    // Refuse a bad name before anything is written.
    Profiles::checkName(*name);
    saveSettings();
    Profiles::save(settings_->file(), dataDirectory_, *name);
    fillProfileMenu();
}

void TFormMain::loadProfile(const QString& name) {
    if (!Profiles::load(settings_->file(), dataDirectory_, name)) {
        // Gone since the menu was made.
        fillProfileMenu();
        return;
    }
    loadSettings();
}
