// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: the preferences, the folder list, the log book, the status
// bar with progress and Abort, the information panels, the menus, and the
// busy state. It is the receiver of the message channel (through
// TMainReceiver) and the host of the searches it starts through
// SearchService.
//
// Threads: main thread only. Searches, purges and file operations run their
// workers through Threads::Thread::run, which keeps dispatching events, so
// the window stays responsive and busy while they work.
//
// Everything that would wait for a person (message boxes, the profile name,
// dialogs, the desktop's opener) goes through Dialogs, which tests replace.
#pragma once

#include "BusyControls.h"
#include "Dialogs.h"
#include "search/SearchDriver.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QToolButton;
class Settings;
class SearchService;
class TaskbarList;
class CompareReview;
class TMainCompareHost;
struct OpenFileRequest;
class TDirectoryDialog;
class TFolderBox;
class TInfoPanel;
class TLogBook;
class TMainReceiver;
class TOptGroup;
class TStatusBar;
class TThresholdPresets;
class TPrefsDropTarget;
class THoverHelp;
namespace GFL {
class GFLGlue;
}
namespace Language {
class Failure;
class TranslationTable;
} // namespace Language
namespace Ui {
class TFormMain;
}

class TFormMain : public QMainWindow, public SearchHost {
    Q_OBJECT

public:
    struct Setup {
        // Where the settings, the profiles and the cache live; empty: the
        // current directory (the program made it the data directory).
        QString dataDirectory;
        // Where the administrator's update.ini lies; empty: the program's
        // folder. (The help documents are always looked for beside the program.)
        QString programDirectory;
        // Not owned; must outlive the window. Null: message boxes and the
        // desktop's opener.
        Dialogs* dialogs = nullptr;
        // How a cache that cannot be made ends the program; null: an error
        // box, then the process ends. Not owned.
        class Language::Failure* cacheFailure = nullptr;
    };

    // Builds the window in the order of the program's start: core library,
    // cache, settings, language, preferences, accepted file types. Needs the
    // process's language manager (TLanguageManager::instance()).
    explicit TFormMain(Setup setup, QWidget* parent = nullptr);
    // Saves the settings first, and waits a bounded time for the review
    // windows' decoders before the core library stops.
    ~TFormMain() override;

    // The table that puts the language document's texts onto this window.
    static Language::TranslationTable translationTable();

    // --- Busy state and status ---
    // Non-empty: busy with this text (controls off, menus hidden but Abort);
    // empty: idle again.
    void setBusyText(const QString& text);
    bool busy() const { return busy_; }
    QString statusText() const { return statusText_; }
    // One tick of TimerRefresh: the busy text with its dots, the percentage.
    void refreshStatus();

    // --- Log book and information panel ---
    void log(const QString& text);
    // Shows the text in the information panel (which stays visible).
    void inform(const QString& text);
    void hideInformation();

    // --- Settings ---
    void loadSettings();
    // Writes the controls into the settings and the settings file. Raises
    // ESettings when the file cannot be written.
    void saveSettings();
    void saveProfile();
    void loadProfile(const QString& name);
    Settings& settings() { return *settings_; }
    QString dataDirectory() const { return dataDirectory_; }

    // --- Searches and the cache ---
    // The folder list (Perform), or exactly the given files and folders.
    void performSearch();
    void dropSearch(const QStringList& items);
    void abortSearch();
    SearchSettings searchSettings() const;
    void addFolders(const QStringList& folders);
    void purgeCache();
    void deleteCache();
    void chooseFileTypes();
    QString acceptFilter() const { return acceptFilter_; }

    // The deletion rules' codes in the person's order, and their texts in
    // the same order.
    QList<int> ruleOrder() const;
    QStringList ruleTexts() const;

    // Reviews each result group in the compare window; tests reach its
    // windows through it.
    CompareReview& compareReview() const { return *review_; }
    // Opens a file with the desktop, or a picture with the alternate program
    // when there is one; a failure is logged.
    void openFile(const OpenFileRequest& request);

    // Process-wide values from the settings.
    std::int32_t threadCount() const { return threadCount_; }
    std::int32_t autoDeleteLimit() const { return autoDeleteLimit_; }
    bool useRecycleBin() const { return useRecycleBin_; }
    QString alternateImageApp() const { return alternateImageApp_; }

    // --- What the receiver and the dialogs use ---
    TLogBook& logBook() const;
    QProgressBar& progressBar() const;
    TStatusBar& statusPanels() const;
    TaskbarList& taskbar() const { return *taskbar_; }
    TFolderBox& folderBox() const;
    Dialogs& dialogs() const { return *dialogs_; }
    bool lowPriority() const;
    bool deleteBroken() const;
    // Shows a failure in an error box; the program goes on.
    void showFailure(const std::exception& failure);
    void showError(const QString& message);

    // SearchHost.
    void searchStarted() override;
    void setStatusPanel(StatusPanel panel, const QString& text) override;
    void searchFinished(bool aborted, const QString& message) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildParts();
    void startUp();
    void connectCommands();
    void makeService();
    static Language::Failure& ownCacheFailure();
    void applySize();
    void translateWindow();
    void languageChanged();
    void fillProfileMenu();
    void buildAcceptFilter();
    void writeControls();
    void helpMenuOpening();
    void openDocument(const QString& name);
    void visitHomepage();
    void showAbout();
    void bugReport();
    void moveRule(int step);
    void centreInformation();
    // Runs a command; a failure becomes an error box and the program goes on.
    void guarded(const std::function<void()>& command);
    void runSearch(const std::function<void()>& search);

    std::unique_ptr<Ui::TFormMain> ui_;
    Dialogs ownDialogs_;
    Dialogs* dialogs_;
    QString dataDirectory_;
    QString programDirectory_;
    Language::Failure* cacheFailure_;

    std::unique_ptr<GFL::GFLGlue> glue_;
    std::unique_ptr<TOptGroup> optGroup_;
    TaskbarList* taskbar_ = nullptr;
    std::unique_ptr<TMainReceiver> receiver_;
    std::unique_ptr<TMainCompareHost> compareHost_;
    std::unique_ptr<CompareReview> review_;
    std::unique_ptr<SearchService> service_;
    std::unique_ptr<Settings> settings_;

    QProgressBar* progress_ = nullptr;
    QToolButton* buttonAbort_ = nullptr;
    QWidget* panelInfo_ = nullptr;
    QLabel* infoIcon_ = nullptr;
    QLabel* info_ = nullptr;
    TInfoPanel* infoPanel_ = nullptr;
    TDirectoryDialog* directoryDialog_ = nullptr;
    TThresholdPresets* presets_ = nullptr;
    TPrefsDropTarget* fileDropper_ = nullptr;
    THoverHelp* hoverHelp_ = nullptr;
    QTimer timerRefresh_;
    TBusyControls busyControls_;

    QString statusText_;
    bool busy_ = false;
    int dots_ = 1;
    bool shown_ = false;
    bool started_ = false;
    QString acceptFilter_;
    std::int32_t threadCount_ = 2;
    std::int32_t autoDeleteLimit_ = 6;
    bool useRecycleBin_ = true;
    QString alternateImageApp_;
};
