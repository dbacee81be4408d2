// SPDX-License-Identifier: GPL-3.0-or-later
// The folder list of the main window: the group box "GroupFolders" with the
// list of folders to search ("Folders"), its tool buttons, its context menu,
// the drop target for folders from the desktop, and the new-files-only date.
//
// Every control carries its name from the language document as its object
// name, so translating the main window (section TFormMain) translates the
// box too. Main thread only.
#pragma once

#include <QGroupBox>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

namespace Datastore {
class Store;
}

class TFolderBox : public QGroupBox {
    Q_OBJECT

public:
    // Asks for one folder; returns it, or an empty string when cancelled.
    using FolderChooser =
        std::function<QString(QWidget* parent, const QString& caption, const QString& start)>;

    explicit TFolderBox(QWidget* parent = nullptr);
    ~TFolderBox() override;

    // The listed folders in the list's order.
    QStringList folders() const;
    // Adds folders the way a drop does: existing local directories only
    // (trash folders and lost+found at a mount root are skipped, as a search
    // skips them), each once, and no folder inside another listed folder.
    // Refreshes the new-only date when one was new. The paths are read on
    // worker threads while events are dispatched; their failures are raised
    // again here (EKnownThreadingException).
    void addFolders(const QStringList& paths);
    // Removes the selected folders (Delete, ButtonClearItem).
    void removeSelectedFolders();
    // Empties the list (Ctrl+Delete, ButtonClearList).
    void clearFolders();
    // Asks for a folder with the folder chooser and adds it (ButtonAddFolder).
    void chooseFolder();

    // The chosen date as a file time while CheckNewOnly is ticked, else 0.
    std::int64_t newOnlyDate() const;
    // Offers the stamp of the only listed folder as the date, or resets.
    void refreshNewOnlyDate();
    // CheckNewOnly disabled and unticked, LabelNewOnly asks for a date.
    void resetNewOnly();
    // Takes the calendar's date when the calendar is open, as a click on
    // ButtonNewOnlyDate would; nothing otherwise. For the start of a search.
    void closeCalendar();

    // The store asked for folder stamps; not owned, may be null (no stamps).
    // The caller keeps it alive while it is set.
    void setStore(Datastore::Store* store);
    // Whether folders dropped on the list are taken (off at construction).
    void setAccepting(bool accepting);
    bool accepting() const noexcept;
    // Replaces the folder dialog (QFileDialog::getExistingDirectory by default).
    void setFolderChooser(FolderChooser chooser);

signals:
    // ButtonPerform or CtxFolderPerform.
    void performRequested();
    // After folders were added or removed.
    void foldersChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void takeDrop(const QStringList& paths);
    void takeFolders(const QStringList& directories);
    void openSelectedFolder();
    void setNewOnlyDate(std::int64_t fileTime);
    void toggleCalendar();
    void placeCalendar();
    void prepareMenu();

    struct Private;
    std::unique_ptr<Private> d_;
};
