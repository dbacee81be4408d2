// SPDX-License-Identifier: GPL-3.0-or-later
// The window's commands: menus, buttons and the cache's upkeep.
#include "TFormMain.h"

#include "AboutDialog.h"
#include "Documents.h"
#include "LogBook.h"
#include "MainReceiver.h"
#include "PrefsDropTarget.h"
#include "RuleList.h"
#include "Version.h"
#include "WindowCacheHost.h"
#include "ui_TFormMain.h"

#include "LanguageWidgets.h"
#include "Threads/Abort.h"
#include "cache/Drives.h"
#include "cache/Purger.h"
#include "cache/Store.h"
#include "components/FormTypes.h"
#include "dorvane/core.h"
#include "folders/TFolderBox.h"
#include "language/LanguageManager.h"
#include "language/Text.h"
#include "language/TextIds.h"
#include "messages/MessageChannel.h"
#include "messages/Messages.h"
#include "search/SearchService.h"
#include "settings/CommaText.h"
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>

namespace {

// The report a person sends with a bug: what runs where.
class EBugReport : public Threads::Exception {
public:
    using Threads::Exception::Exception;
};

// Runs `tidy` when the scope ends, however it ends.
template <class F>
class Finally {
public:
    // Takes the cleanup by value, so a lambda that captures `this` lives in the guard for the
    // whole scope.
    explicit Finally(F tidy) : tidy_(std::move(tidy)) {}
    // Runs on a normal return and during stack unwinding alike, so purgeCache's idle state comes
    // back even when the purge throws.
    ~Finally() { tidy_(); }
    // Copying is forbidden so that the cleanup runs exactly once, from the one guard that owns it.
    Finally(const Finally&) = delete;
    Finally& operator=(const Finally&) = delete;

private:
    F tidy_;
};

// The Reset button puts the threshold slider back to this value.
constexpr int DefaultThreshold = 35;

} // namespace

// Wires every menu item and button to its command. Commands whose bodies can throw (saving a
// profile, purging, deleting the cache, the bug report, the file types) run inside guarded().
// bugReport always throws, so guarded() is the only way it is reached.
void TFormMain::connectCommands() {
    connect(ui_->Exit, &QAction::triggered, this, &QWidget::close);
    connect(ui_->SaveCurrentProfile, &QAction::triggered, this,
            [this] { guarded([this] { saveProfile(); }); });
    connect(ui_->MIPurge, &QAction::triggered, this, [this] { guarded([this] { purgeCache(); }); });
    connect(ui_->MIDeleteCache, &QAction::triggered, this,
            [this] { guarded([this] { deleteCache(); }); });
    // Opens the data directory in the desktop's file manager, through the window's Dialogs.
    connect(ui_->MIDataDir, &QAction::triggered, this,
            [this] { dialogs().openUrl(QUrl::fromLocalFile(dataDirectory_)); });
    // The Contents item is checked again each time the Help menu opens, so a guide added or
    // removed while the program runs shows up.
    connect(ui_->Help, &QMenu::aboutToShow, this, &TFormMain::helpMenuOpening);
    connect(ui_->Contents, &QAction::triggered, this, [this] { openDocument(Documents::Guide); });
    connect(ui_->CHANGELOG, &QAction::triggered, this,
            [this] { openDocument(Documents::ChangeLog); });
    connect(ui_->License, &QAction::triggered, this, [this] {
        openDocument(Documents::License);
        // The License command opens the document and also writes a line to the log.
        log(languageText(TextId::ShowingLicense));
    });
    connect(ui_->VisitHomepage, &QAction::triggered, this, &TFormMain::visitHomepage);
    connect(ui_->BugReport1, &QAction::triggered, this,
            [this] { guarded([this] { bugReport(); }); });
    connect(ui_->About, &QAction::triggered, this, &TFormMain::showAbout);
    // The hidden menu item and the toolbar button both go through abortSearch, which sets
    // abortRequested and stops the service.
    connect(ui_->MIAbort, &QAction::triggered, this, &TFormMain::abortSearch);
    connect(buttonAbort_, &QToolButton::clicked, this, &TFormMain::abortSearch);

    // A request from the folder box runs a search of its folders, and files dropped on the
    // preferences run a search of those files.
    connect(&folderBox(), &TFolderBox::performRequested, this, &TFormMain::performSearch);
    connect(fileDropper_, &TPrefsDropTarget::dropped, this, &TFormMain::dropSearch);
    connect(ui_->FileTypes, &QPushButton::clicked, this,
            [this] { guarded([this] { chooseFileTypes(); }); });
    // The up and down buttons move the selected rule in the SAO list by one place.
    connect(ui_->SAOUp, &QPushButton::clicked, this, [this] { moveRule(-1); });
    connect(ui_->SAODown, &QPushButton::clicked, this, [this] { moveRule(1); });
    connect(ui_->ButtonReset, &QPushButton::clicked, this,
            [this] { ui_->Threshold->setValue(DefaultThreshold); });
    // Each tick of the timer updates the status display.
    connect(&timerRefresh_, &QTimer::timeout, this, &TFormMain::refreshStatus);

    // Items without a command of their own on this platform.
    ui_->Manage->setVisible(false);
    ui_->MIRebuildTOC->setVisible(false);
    ui_->Updates->setVisible(false);
    // Updates is disabled as well as hidden.
    ui_->Updates->setEnabled(false);
    ui_->Donate->setVisible(false);
    // Only the menu item is hidden; buttonAbort_ is shown while a purge or a search runs.
    ui_->MIAbort->setVisible(false);
}

void TFormMain::moveRule(int step) {
    RuleList::moveSelected(ui_->SAO, step);
}

// Does nothing when there is no service, a search is running, or the window is busy. The host
// answers the purge's questions about unmounted volumes with the drive dialog.
void TFormMain::purgeCache() {
    if (!service_ || service_->running() || busy_) {
        return;
    }
    TWindowCacheHost host(*this, dialogs());
    // The button calls abortSearch, which sets abortRequested; the guard below clears the flag, so
    // an abort asked for during the purge does not carry over to the next command.
    buttonAbort_->show();
    const Finally idle([this] {
        setBusyText(QString());
        buttonAbort_->hide();
        abortRequested = false;
    });
    sendStatusText(languageText(TextId::PurgingCache));
    Datastore::purge(service_->store(), host);
}

// The steps run in a fixed order. The person is asked first, with nothing changed yet. Next the
// folder box and the service release the cache, and the file is deleted through a fresh Store. A
// new service is always made, and only after that is any failure rethrown, so the window never
// stays without a service.
void TFormMain::deleteCache() {
    if (!service_ || service_->running() || busy_) {
        return;
    }
    TWindowCacheHost host(*this, dialogs());
    if (!host.confirmDeleteCache(languageText(TextId::ConfirmCaption),
                                 languageText(TextId::DeleteWholeCache))) {
        return;
    }
    // The search service holds the cache's connection; it closes with the
    // service and a new one opens on the new file.
    folderBox().setStore(nullptr);
    service_.reset();
    // A failure is kept rather than thrown here, so the channel's scope ends and makeService runs
    // before the error reaches guarded().
    std::exception_ptr failure;
    {
        // The receiver is installed only for this block; it is removed before the service is
        // rebuilt.
        MessageChannel::Installation channel(*receiver_);
        try {
            Datastore::Drives drives;
            auto store = std::make_unique<Datastore::Store>(
                drives, QDir(dataDirectory_).filePath(Datastore::CacheFileName));
            // The question was already answered with Yes above, so deleteCache must not ask it a
            // second time. Drive questions still go to the window's host.
            TAnsweredCacheHost answered(host);
            Datastore::deleteCache(store, answered);
        } catch (...) {
            failure = std::current_exception();
        }
        // The log line of the deletion is still queued.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    makeService();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// The dialog starts with the allowed types as comma text. Any message box it raises runs through
// the window's Dialogs. Cancel leaves the settings untouched.
void TFormMain::chooseFileTypes() {
    TFormTypes dialog(formatCommaText(settings_->allowedTypes()), this);
    if (TLanguageManager* manager = TLanguageManager::instance()) {
        manager->translate(&dialog, Language::widgetTable());
    }
    dialog.setMessageRunner([this](QDialog& box) { return dialogs().runDialog(box); });
    if (dialogs().runDialog(dialog) != QDialog::Accepted) {
        return;
    }
    settings_->setAllowedTypes(parseCommaText(dialog.result()));
    // Rebuilding the filter matters because searchSettings copies acceptFilter_, so the next
    // search uses the new types.
    buildAcceptFilter();
}

void TFormMain::helpMenuOpening() {
    // The guide shipped with the program stands for the installed help.
    ui_->Contents->setVisible(
        !Documents::find(Documents::Guide, QCoreApplication::applicationDirPath()).isEmpty());
}

// The document is looked for in the folders that Documents::folders gives for the program
// directory. When it is not found, the error names every folder that was tried.
void TFormMain::openDocument(const QString& name) {
    const QString program = QCoreApplication::applicationDirPath();
    const QString path = Documents::find(name, program);
    if (path.isEmpty()) {
        showError(QStringLiteral("Cannot find %1 in %2")
                      .arg(name, Documents::folders(program).join(QStringLiteral(", "))));
        return;
    }
    if (!dialogs().openUrl(QUrl::fromLocalFile(path))) {
        showError(QStringLiteral("Cannot open %1").arg(path));
    }
}

void TFormMain::visitHomepage() {
    // Surrounding spaces are trimmed off. An empty address makes the Help item do nothing at all.
    const QString address = settings_->homepage().trimmed();
    if (address.isEmpty()) {
        return;
    }
    if (dialogs().question(this, languageText(TextId::ConfirmCaption),
                           QStringLiteral("Visit: ") + address + QStringLiteral(" ?"), true)) {
        // fromUserInput turns an address typed without a scheme into a web URL.
        dialogs().openUrl(QUrl::fromUserInput(address));
    }
}

void TFormMain::showAbout() {
    TFormAbout about(Version::applicationTitle(), this);
    dialogs().runDialog(about);
}

// Every call throws. The exception carries the program title, the build version, the core
// library's version and the Qt runtime version, one per line.
void TFormMain::bugReport() {
    throw EBugReport(QStringLiteral("Bug Report"),
                     QStringLiteral("%1 (%2)\n%3\nQt %4")
                         .arg(Version::applicationTitle(), Version::text(),
                              QString::fromUtf8(coreGetVersion()),
                              QString::fromLatin1(qVersion())));
}
