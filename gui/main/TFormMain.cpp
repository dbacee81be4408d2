// SPDX-License-Identifier: GPL-3.0-or-later
// The window's construction in the order of the program's start, its shared
// services (log book, information panel, busy state) and its life.
#include "TFormMain.h"

#include "DorvaneApplication.h"
#include "HoverHelp.h"
#include "LogBook.h"
#include "Logo.h"
#include "MainCompareHost.h"
#include "MainReceiver.h"
#include "OptGroup.h"
#include "PrefsDropTarget.h"
#include "ReviewThreads.h"
#include "RuleList.h"
#include "StatusBar.h"
#include "ThresholdBox.h"
#include "Version.h"
#include "WindowSizing.h"
#include "ui_TFormMain.h"

#include "Files/ShellExecute.h"
#include "LanguageMenu.h"
#include "LanguageWidgets.h"
#include "Threads/Abort.h"
#include "cache/DatastoreDB.h"
#include "compare/CompareReview.h"
#include "components/Accessibility.h"
#include "components/DirectoryDialog.h"
#include "components/InfoPanel.h"
#include "components/ReadableColour.h"
#include "components/TaskbarList.h"
#include "defines/ThreadCount.h"
#include "dorvane/core.h"
#include "folders/TFolderBox.h"
#include "gfl/GFLGlue.h"
#include "language/LanguageManager.h"
#include "language/Text.h"
#include "language/TextIds.h"
#include "search/AcceptFilter.h"
#include "search/SearchService.h"
#include "settings/CommaText.h"
#include "settings/Settings.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

TLanguageManager& languageManager() {
    // Throws std::logic_error rather than returning null, so the constructor fails when the
    // process has no language manager.
    TLanguageManager* manager = TLanguageManager::instance();
    if (manager == nullptr) {
        throw std::logic_error("The main window needs the language manager");
    }
    return *manager;
}

QString absoluteOr(const QString& directory, const QString& fallback) {
    // An empty directory uses the fallback; either is made absolute against the current directory,
    // e.g. "data" in "/x" gives "/x/data".
    return QDir(directory.isEmpty() ? fallback : directory).absolutePath();
}

// The desktop's user-interface font at the window's design size.
QFont windowFont(QFont font) {
    // Only the pixel size changes; the family and other attributes of the given font stay.
    font.setPixelSize(11);
    return font;
}

} // namespace

// The initialisers choose the caller's dialogs or the window's own, and resolve both directories;
// then the ui must exist before buildParts reaches its widgets, and startUp needs every part
// built.
TFormMain::TFormMain(Setup setup, QWidget* parent)
    : QMainWindow(parent), ui_(std::make_unique<Ui::TFormMain>()),
      dialogs_(setup.dialogs != nullptr ? setup.dialogs : &ownDialogs_),
      dataDirectory_(absoluteOr(setup.dataDirectory, QDir::currentPath())),
      programDirectory_(absoluteOr(setup.programDirectory, QCoreApplication::applicationDirPath())),
      cacheFailure_(setup.cacheFailure) {
    setFont(windowFont(font()));
    ui_->setupUi(this);
    buildParts();
    Accessibility::nameHintOnlyButtons(this);
    startUp();
}

TFormMain::~TFormMain() {
    // settings_ is null when startUp ended early because the cache could not be made; then nothing
    // is saved.
    if (settings_) {
        try {
            // A failed write is shown in an error box instead of escaping the destructor.
            saveSettings();
        } catch (const std::exception& failure) {
            showFailure(failure);
        }
    }
    timerRefresh_.stop();
    if (service_) {
        // The folder box points into the service's store, so that pointer is cleared before the
        // service goes.
        folderBox().setStore(nullptr);
    }
    // The search service holds the message channel; it goes before the
    // receiver and the review it calls.
    service_.reset();
    review_.reset();
    // A review window's decoder may still run in the core library; the glue
    // stops the library when it goes, so it waits for them. One that does not
    // end in time keeps the library: the glue is let go unstopped.
    if (!ReviewThreads::waitForAll(ReviewThreads::Patience)) {
        static_cast<void>(glue_.release());
    }
}

void TFormMain::buildParts() {
    glue_ = std::make_unique<GFL::GFLGlue>();
    optGroup_ = std::make_unique<TOptGroup>(ui_->TabSearch);
    taskbar_ = new TaskbarList(this);
    taskbar_->setObjectName(QStringLiteral("TaskbarList"));
    // The receiver and the compare host both keep a reference to this window; the compare host
    // must exist before the review, which is handed it.
    receiver_ = std::make_unique<TMainReceiver>(*this);
    compareHost_ = std::make_unique<TMainCompareHost>(*this);
    review_ = std::make_unique<CompareReview>(
        *compareHost_, [this] { return compareHost_->options(); }, this);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("Progress"));
    progress_->setTextVisible(false);
    // A 0 to 100 range lets refreshStatus turn the value straight into a percentage.
    progress_->setRange(0, 100);
    progress_->setValue(0);
    // A tool button: a push button's frame needs more than the 18 pixels
    // below the progress bar.
    buttonAbort_ = new QToolButton(this);
    buttonAbort_->setObjectName(QStringLiteral("ButtonAbort"));
    buttonAbort_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    buttonAbort_->setText(QStringLiteral("Abort"));
    buttonAbort_->hide();
    // From here the status bar owns and positions both widgets on every resize.
    statusPanels().placeProgress(progress_, buttonAbort_);
    statusPanels().setLogo(statusLogo());

    // The information panel floats centred over the client area.
    QWidget* client = centralWidget();
    auto* panel = new QFrame(client);
    panel->setObjectName(QStringLiteral("PanelInfo"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    // Fixed 761 by 73: the icon is centred vertically at y (73 - 32) / 2 = 20, and the text fills
    // x 56 to 748 with 4 pixels above and below.
    panel->setFixedSize(761, 73);
    infoIcon_ = new QLabel(panel);
    infoIcon_->setObjectName(QStringLiteral("InfoIcon"));
    infoIcon_->setGeometry(12, (73 - 32) / 2, 32, 32);
    info_ = new QLabel(panel);
    info_->setObjectName(QStringLiteral("Info"));
    info_->setGeometry(56, 4, 761 - 56 - 12, 73 - 8);
    info_->setAlignment(Qt::AlignCenter);
    info_->setWordWrap(true);
    Readable::setTextColour(info_, Readable::navyColour());
    QFont infoFont = info_->font();
    infoFont.setPixelSize(12);
    info_->setFont(infoFont);
    panel->hide();
    panelInfo_ = panel;

    infoPanel_ = new TInfoPanel(client);
    infoPanel_->setObjectName(QStringLiteral("InfoPanel"));
    infoPanel_->setColorBar(QToolTip::palette().color(QPalette::ToolTipBase));
    infoPanel_->setColorArea(Qt::white);
    infoPanel_->setColorText(Qt::black);
    infoPanel_->setAutoHeight(true);
    infoPanel_->hide();

    directoryDialog_ = new TDirectoryDialog(this);
    directoryDialog_->setObjectName(QStringLiteral("DD"));
    folderBox().setFolderChooser(
        [this](QWidget*, const QString& caption, const QString& start) -> QString {
            // The caption is set only while the dialog has none, so one set by the translation
            // table stays; an empty start keeps the dialog's last directory, and a cancelled
            // dialog returns an empty string.
            if (directoryDialog_->caption().isEmpty()) {
                directoryDialog_->setCaption(caption);
            }
            if (!start.isEmpty()) {
                directoryDialog_->setDirectory(start);
            }
            return directoryDialog_->Execute() ? directoryDialog_->directory() : QString();
        });

    timerRefresh_.setObjectName(QStringLiteral("TimerRefresh"));
    timerRefresh_.setParent(this);
    // Started and stopped only by setBusyText; its ticks drive refreshStatus, which cycles the
    // dots and the percentage.
    timerRefresh_.setInterval(400);
    presets_ = new TThresholdPresets(ui_->Threshold, ui_->ComboAutoSet, this);
    fileDropper_ = new TPrefsDropTarget(ui_->Prefs);

    hoverHelp_ = new THoverHelp(
        infoPanel_, ui_->PageControlSettings,
        [this] { return ui_->OptNormal->isEnabled() && !busy_; }, this);
    hoverHelp_->watch(BusyControls::controlsBelow(ui_->Prefs));
    hoverHelp_->hideOver({ui_->Prefs, &folderBox(), &logBook(), &statusPanels(), ui_->PageControl1,
                          ui_->PageControlSettings});

    // Last, so every widget and part the commands connect to already exists.
    connectCommands();
}

void TFormMain::startUp() {
    // When the cache cannot be made this returns with no service and no settings: started_ stays
    // false, so showEvent does nothing and the destructor saves nothing.
    if (!Datastore::initializeCacheOrEnd(cacheFailure_ != nullptr ? *cacheFailure_
                                                                  : ownCacheFailure(),
                                         QDir(dataDirectory_).filePath(Datastore::CacheFileName))) {
        return; // the program is ending
    }
    // The service needs the receiver and the review from buildParts, and the folder box gets its
    // store here.
    makeService();
    settings_ = std::make_unique<Settings>(dataDirectory_);

    // closeEvent sets this shared flag; it starts cleared so no search begins already aborted.
    abortRequested = false;
    setWindowTitle(Version::applicationTitle());

    log(QStringLiteral("Dorvane"));
    log(QStringLiteral("Version %1, built with Qt %2").arg(Version::text(), qVersion()));
    log(QString());
    log(QStringLiteral("Application Data loaded..."));
    log(QStringLiteral("Data Path: ") + dataDirectory_);
    log(QStringLiteral("Initialize Multi-Language Support..."));

    TLanguageManager& manager = languageManager();
    // The language chosen last time, when the document still has it.
    const QString language = settings_->language();
    // Only a language the manager still knows is applied; otherwise the manager keeps its current
    // one.
    if (!language.isEmpty() && manager.language(language) != nullptr) {
        manager.setLanguage(language);
    }
    Language::fillLanguageMenu(manager, ui_->MILanguages);
    // Connected after the first setLanguage, so applying the saved language at start does not run
    // languageChanged.
    connect(&manager, &TLanguageManager::changed, this, &TFormMain::languageChanged);
    translateWindow();
    log(manager.describe());

    // The default comes before loadSettings so stored settings can replace it.
    threadCount_ = defaultThreadCount();
    loadSettings();
    log(QStringLiteral("Preferences loaded..."));
    fillProfileMenu();

    folderBox().setAccepting(true);
    fileDropper_->setAccepting(true);
    infoPanel_->setBarBitmap(statusLogo());
    log(languageText(TextId::ComponentsLoaded));

    int formats = 0;
    // build also counts the accepted formats into `formats` for the log line below.
    acceptFilter_ = AcceptFilter::build(formatCommaText(settings_->allowedTypes()), &formats);
    log(QString::fromUtf8(coreGetVersion()));
    log(fillIn(languageText(TextId::SupportedFormats), {QString::number(formats)}));

    folderBox().refreshNewOnlyDate();
    infoIcon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    // Sized last, when the menu bar's height and the translated texts are known.
    applySize();
    started_ = true;
}

Language::Failure& TFormMain::ownCacheFailure() {
    // A function-local static: made on first use and kept until the process ends.
    static Language::MessageBoxFailure failure;
    return failure;
}

void TFormMain::makeService() {
    SearchService::Setup setup;
    setup.cacheFile = QDir(dataDirectory_).filePath(Datastore::CacheFileName);
    // No restart of the core library under a review window's decoder.
    setup.coreInUse = [] { return !ReviewThreads::waitForAll(ReviewThreads::Patience); };
    service_ = std::make_unique<SearchService>(*receiver_, *review_, this, std::move(setup));
    folderBox().setStore(&service_->store());
}

void TFormMain::applySize() {
    const QScreen* screen = this->screen();
    const QSize work = screen != nullptr ? screen->availableGeometry().size() : QSize();
    const double dpi = screen != nullptr ? screen->logicalDotsPerInch() : 96.0;
    // The menu bar's height is counted as frame: taken off the work area for the client limit and
    // added back for the window, e.g. a 1040 high work area and a 20 high bar allow a 1020 high
    // client.
    const int frame = menuBar()->sizeHint().height();
    const QSize client = WindowSizing::minimumClientSize(
        WindowSizing::Design, dpi, work.isValid() ? work - QSize(0, frame) : QSize());
    const QSize window(client.width(), client.height() + frame);
    setMinimumSize(window);
    resize(window);
    if (screen != nullptr) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(window.width() / 2, window.height() / 2));
    }
}

Language::TranslationTable TFormMain::translationTable() {
    Language::TranslationTable table = Language::widgetTable();
    RuleList::bind(table);
    table.property<TDirectoryDialog>(QStringLiteral("Caption"), "Caption");
    return table;
}

void TFormMain::translateWindow() {
    languageManager().translate(this, translationTable());
    // The title is appended after translation, which has just put the plain About text in place.
    ui_->About->setText(ui_->About->text() + u' ' + Version::applicationTitle());
    statusPanels().setReadyText(languageText(TextId::Ready));
}

void TFormMain::languageChanged() {
    TLanguageManager& manager = languageManager();
    if (settings_) {
        // Without settings (a start that ended early) the language change is not stored.
        settings_->setLanguage(manager.currentName());
    }
    log(manager.describe());
    // The translation has put the new texts onto the rules in their order.
    ui_->About->setText(ui_->About->text() + u' ' + Version::applicationTitle());
    statusPanels().setReadyText(languageText(TextId::Ready));
    folderBox().refreshNewOnlyDate();
    update();
}

// --- Log book and information panel ---

void TFormMain::log(const QString& text) {
    logBook().log(text);
}

void TFormMain::inform(const QString& text) {
    info_->setText(text);
    centreInformation();
    panelInfo_->raise();
    panelInfo_->show();
    // Shown now, even when the caller keeps the main thread busy.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFormMain::hideInformation() {
    // Events are processed only when the panel was actually visible.
    if (panelInfo_->isVisible()) {
        panelInfo_->hide();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void TFormMain::centreInformation() {
    const QRect area = centralWidget()->rect();
    panelInfo_->move(area.center() - QPoint(panelInfo_->width() / 2, panelInfo_->height() / 2));
}

// --- Busy state ---

void TFormMain::setBusyText(const QString& text) {
    // The hover help is hidden on every call, busy or idle.
    hoverHelp_->hide();
    if (!text.isEmpty()) {
        statusText_ = text;
        if (!busy_) {
            busy_ = true;
            // Only on entering the busy state: the progress is reset, the timer started and input
            // switched off; later calls change only the text.
            progress_->setValue(progress_->minimum());
            timerRefresh_.start();
            folderBox().setAccepting(false);
            fileDropper_->setAccepting(false);
            busyControls_.disable({ui_->Prefs, &folderBox()});
            const QList<QAction*> items = ui_->MainMenu->actions();
            for (QAction* item : items) {
                // While busy the main menu shows only Abort.
                item->setVisible(item == ui_->MIAbort);
            }
        }
        statusPanels().setPanelText(0, statusText_ + QStringLiteral("  ") + QString(dots_, u'.'));
        return;
    }
    // An empty text while idle changes nothing.
    if (!busy_) {
        return;
    }
    busy_ = false;
    statusText_.clear();
    timerRefresh_.stop();
    statusPanels().clearPanels();
    progress_->setValue(progress_->minimum());
    folderBox().setAccepting(true);
    fileDropper_->setAccepting(true);
    busyControls_.restore();
    const QList<QAction*> items = ui_->MainMenu->actions();
    for (QAction* item : items) {
        // Every menu but Abort is shown again.
        item->setVisible(item != ui_->MIAbort);
    }
}

void TFormMain::refreshStatus() {
    // Cycles 1, 2, 3, 1: from 3, 3 % 3 + 1 = 1.
    dots_ = dots_ % 3 + 1;
    statusPanels().setPanelText(0, statusText_ + QStringLiteral("  ") + QString(dots_, u'.'));
    // A bar without a range reports -1; nothing done is 0 %.
    const double maximum = progress_->maximum() > 0 ? progress_->maximum() : 1e-7;
    const double position = std::max(progress_->value(), 0);
    const auto percent = static_cast<long long>(std::floor(position * 100.0 / maximum));
    statusPanels().setPanelText(1, QString::number(percent) + u'%');
}

// --- What the receiver and the dialogs use ---

TLogBook& TFormMain::logBook() const {
    return *ui_->Verboser;
}

QProgressBar& TFormMain::progressBar() const {
    return *progress_;
}

TStatusBar& TFormMain::statusPanels() const {
    return *ui_->Status;
}

TFolderBox& TFormMain::folderBox() const {
    return *ui_->GroupFolders;
}

bool TFormMain::lowPriority() const {
    return ui_->CheckPriority->isChecked();
}

bool TFormMain::deleteBroken() const {
    return ui_->CheckBroken->isChecked();
}

void TFormMain::showFailure(const std::exception& failure) {
    showError(DorvaneApplication::failureText(failure));
}

void TFormMain::showError(const QString& message) {
    dialogs().error(this, languageText(TextId::ErrorCaption), message);
}

QList<int> TFormMain::ruleOrder() const {
    return RuleList::codes(ui_->SAO);
}

QStringList TFormMain::ruleTexts() const {
    return RuleList::texts(ui_->SAO);
}

void TFormMain::openFile(const OpenFileRequest& request) {
    const bool opened =
        request.movie || alternateImageApp_.isEmpty()
            ? dialogs().openUrl(QUrl::fromLocalFile(request.fileName))
            : ShellExecuteThreaded(alternateImageApp_, quotedParameter(request.fileName));
    if (!opened) {
        log(QStringLiteral("Cannot open \"%1\"").arg(request.fileName));
    }
}

void TFormMain::guarded(const std::function<void()>& command) {
    try {
        // Only std::exception is caught; anything else still propagates.
        command();
    } catch (const std::exception& failure) {
        showFailure(failure);
    }
}

// --- Window events ---

void TFormMain::closeEvent(QCloseEvent* event) {
    // A running search stops at its next check; the window may go.
    abortRequested = true;
    // The close is accepted at once; it does not wait for the search to stop.
    event->accept();
}

void TFormMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The set-up below runs once, on the first show after a complete start.
    if (shown_ || !started_) {
        return;
    }
    shown_ = true;
    folderBox().resetNewOnly();
    statusPanels().update();
    ui_->PageControlSettings->setCurrentWidget(ui_->TabSearch);
    log(languageText(TextId::Ready));
}

void TFormMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Keeps the information panel centred over the client area as the window changes size.
    centreInformation();
}
