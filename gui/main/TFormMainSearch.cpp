// SPDX-License-Identifier: GPL-3.0-or-later
// Searches from the window: Perform, files dropped on the preferences,
// Abort, and what the window shows of a search as its host.
#include "TFormMain.h"

#include "OptGroup.h"
#include "StatusBar.h"
#include "Version.h"
#include "ui_TFormMain.h"

#include "Threads/Abort.h"
#include "components/TaskbarList.h"
#include "folders/TFolderBox.h"
#include "search/SearchService.h"

#include <QToolButton>

SearchSettings TFormMain::searchSettings() const {
    SearchSettings settings;
    settings.folders = folderBox().folders();
    settings.threshold = ui_->Threshold->value();
    // No ticked option (a settings file may say -1) searches every pair.
    settings.mode = searchModeOf(optGroup_->value()).value_or(SearchMode::Normal);
    settings.useDatasetCache = ui_->CheckCacheMC->isChecked();
    settings.useNotAMatch = ui_->CheckCacheNM->isChecked();
    settings.recurse = ui_->CheckListRecurse->isChecked();
    settings.acceptFilter = acceptFilter_;
    settings.newOnlyDate = folderBox().newOnlyDate();
    settings.threadCount = threadCount_;
    settings.autoDelete = ui_->CheckAutoNullFiles->isChecked();
    return settings;
}

void TFormMain::performSearch() {
    if (!service_ || service_->running() || busy_) {
        return;
    }
    folderBox().closeCalendar();
    const SearchSettings settings = searchSettings();
    if (settings.folders.isEmpty()) {
        return;
    }
    runSearch([this, &settings] { service_->perform(settings); });
}

void TFormMain::dropSearch(const QStringList& items) {
    if (!service_ || service_->running() || busy_ || items.isEmpty()) {
        return;
    }
    const SearchSettings settings = searchSettings();
    runSearch([this, &settings, &items] { service_->drop(settings, items); });
}

void TFormMain::runSearch(const std::function<void()>& search) {
    try {
        search();
    } catch (const std::exception& failure) {
        // A failure that ended the collection leaves no finished search
        // behind: the window is made idle before it is shown.
        searchFinished(true, QString());
        setBusyText(QString());
        showFailure(failure);
    }
}

void TFormMain::abortSearch() {
    abortRequested = true;
    if (service_) {
        service_->stop();
    }
}

void TFormMain::addFolders(const QStringList& folders) {
    if (!folders.isEmpty()) {
        folderBox().addFolders(folders);
    }
}

void TFormMain::searchStarted() {
    buttonAbort_->show();
    taskbar().setState(TaskbarList::State::Indeterminate);
}

void TFormMain::setStatusPanel(StatusPanel panel, const QString& text) {
    statusPanels().setPanelText(static_cast<int>(panel), text);
}

void TFormMain::searchFinished(bool aborted, const QString& message) {
    buttonAbort_->hide();
    hideInformation();
    taskbar().setState(TaskbarList::State::NoProgress);
    if (!aborted && !message.isEmpty()) {
        dialogs().information(this, Version::applicationTitle(), message);
    }
}
