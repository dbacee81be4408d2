// SPDX-License-Identifier: GPL-3.0-or-later
// The file menu of our own that stands where a desktop shell would offer its
// context menu of a file: open, open with the alternate image program (when
// one is set), open containing folder, copy path, move to trash.
//
// Moving to the trash always asks first and reports a failure; a file is
// never removed silently, and never for good from here.
//
// Threads: main thread only. Opening goes through the desktop; the trash
// through FileOps::removeFile, which waits for its own thread while events
// keep being dispatched.
#pragma once

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

class QMenu;
class QWidget;

// The questions and reports of the file menu; the windows answer with
// message boxes, the tests answer themselves.
class FileMenuHost {
public:
    virtual ~FileMenuHost() = default;
    // True when path may go to the trash.
    virtual bool confirmTrash(const QString& path) = 0;
    // Moving path to the trash failed for reason.
    virtual void reportFailure(const QString& path, const QString& reason) = 0;
};

// Asks and reports with message boxes over parent.
class MessageBoxFileMenuHost final : public FileMenuHost {
public:
    explicit MessageBoxFileMenuHost(QWidget* parent) : parent_(parent) {}
    bool confirmTrash(const QString& path) override;
    void reportFailure(const QString& path, const QString& reason) override;

private:
    QWidget* parent_;
};

class TFilePopupMenu : public QObject {
    Q_OBJECT
public:
    // The names of the entries (object names of the menu's actions).
    static constexpr const char* OpenName = "FileOpen";
    static constexpr const char* OpenWithName = "FileOpenWith";
    static constexpr const char* OpenFolderName = "FileOpenFolder";
    static constexpr const char* CopyPathName = "FileCopyPath";
    static constexpr const char* TrashName = "FileTrash";

    // host answers the questions and must outlive the menu.
    TFilePopupMenu(FileMenuHost& host, QObject* parent = nullptr);

    // The program that "Open with" starts with the file; empty leaves the
    // entry out.
    void setAlternateProgram(const QString& program) { alternateProgram_ = program; }
    const QString& alternateProgram() const { return alternateProgram_; }

    // Fills menu with the entries for paths (the first path is opened; copy
    // and trash take them all). Empty paths are ignored; no paths, no entries.
    void populate(QMenu& menu, const QStringList& paths);

    // Shows the menu for paths at pos (global; a null point means the
    // pointer's position) and runs the chosen entry.
    void showShellMenu(const QStringList& paths, QPoint pos = {});

    // The entries' work, callable on their own.
    bool open(const QString& path);
    bool openWithAlternate(const QString& path);
    bool openContainingFolder(const QString& path);
    void copyPaths(const QStringList& paths);
    // Asks, then moves path to the trash. True when it went there; a refusal
    // of the person is false without a report, a failure is reported.
    bool moveToTrash(const QString& path);

signals:
    // path went to the trash: whoever shows it must let it go.
    void fileTrashed(const QString& path);

private:
    FileMenuHost& host_;
    QString alternateProgram_;
};
