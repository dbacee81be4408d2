// SPDX-License-Identifier: GPL-3.0-or-later
#include "review/FilePopupMenu.h"

#include "Files/FileOps.h"

#include <QClipboard>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QUrl>

namespace {

QStringList usable(const QStringList& paths) {
    QStringList result;
    for (const QString& path : paths) {
        if (!path.isEmpty()) {
            result.append(path);
        }
    }
    return result;
}

QAction* addEntry(QMenu& menu, const char* name, const QString& caption, const QString& iconName) {
    QAction* action = menu.addAction(QIcon::fromTheme(iconName), caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

} // namespace

// Only a Yes answer allows the move; No or closing the box counts as a refusal. The path is shown
// with the platform's native separators.
bool MessageBoxFileMenuHost::confirmTrash(const QString& path) {
    return QMessageBox::question(
               parent_, QObject::tr("Move to trash"),
               QObject::tr("Move \"%1\" to the trash?").arg(QDir::toNativeSeparators(path))) ==
           QMessageBox::Yes;
}

// The warning shows the path, a blank line, and then the reason that moveToTrash passes in.
void MessageBoxFileMenuHost::reportFailure(const QString& path, const QString& reason) {
    QMessageBox::warning(parent_, QObject::tr("Move to trash"),
                         QObject::tr("\"%1\" could not be moved to the trash.\n\n%2")
                             .arg(QDir::toNativeSeparators(path), reason));
}

TFilePopupMenu::TFilePopupMenu(FileMenuHost& host, QObject* parent)
    : QObject(parent), host_(host) {}

// The lambdas capture the first usable path or the filtered list by value, so the entries stay
// valid however the caller's list changes later. For example, {"", "a.jpg", "b.jpg"} becomes
// {a.jpg, b.jpg}: both open entries act on a.jpg, while copy and trash take both files.
void TFilePopupMenu::populate(QMenu& menu, const QStringList& paths) {
    const QStringList files = usable(paths);
    // With no usable path the menu is left untouched, and showShellMenu reads that as nothing to
    // show.
    if (files.isEmpty()) {
        return;
    }
    const QString first = files.first();
    connect(addEntry(menu, OpenName, tr("&Open"), QStringLiteral("document-open")),
            &QAction::triggered, this, [this, first]() { open(first); });
    if (!alternateProgram_.isEmpty()) {
        // The caption names only the program's file name, so "/opt/tools/viewer" gives "Open with
        // viewer".
        const QString program = QFileInfo(alternateProgram_).fileName();
        connect(addEntry(menu, OpenWithName, tr("Open &with %1").arg(program),
                         QStringLiteral("document-open")),
                &QAction::triggered, this, [this, first]() { openWithAlternate(first); });
    }
    connect(addEntry(menu, OpenFolderName, tr("Open containing &folder"),
                     QStringLiteral("folder-open")),
            &QAction::triggered, this, [this, first]() { openContainingFolder(first); });
    menu.addSeparator();
    connect(addEntry(menu, CopyPathName, tr("&Copy path"), QStringLiteral("edit-copy")),
            &QAction::triggered, this, [this, files]() { copyPaths(files); });
    menu.addSeparator();
    connect(addEntry(menu, TrashName, tr("Move to &trash"), QStringLiteral("user-trash")),
            &QAction::triggered, this, [this, files]() {
                // The files are handled in order. Refusing the second of three leaves the third
                // untouched, and it is never asked about.
                for (const QString& file : files) {
                    if (!moveToTrash(file)) {
                        break; // a refusal or failure ends the batch
                    }
                }
            });
}

// The menu is local and its actions are its children, so the entries and their connections go away
// when this returns.
void TFilePopupMenu::showShellMenu(const QStringList& paths, QPoint pos) {
    QMenu menu;
    populate(menu, paths);
    if (menu.isEmpty()) {
        return;
    }
    // exec blocks until an entry is chosen or the menu is dismissed; the chosen entry's slot runs
    // inside this call.
    menu.exec(pos.isNull() ? QCursor::pos() : pos);
}

// A relative path is resolved against the current directory before it becomes a file URL.
bool TFilePopupMenu::open(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

bool TFilePopupMenu::openWithAlternate(const QString& path) {
    if (alternateProgram_.isEmpty()) {
        return false;
    }
    // Started directly with the path as one argument: no shell, no quoting.
    return QProcess::startDetached(alternateProgram_, {QFileInfo(path).absoluteFilePath()});
}

// absolutePath is the folder that holds the file, not the file itself.
bool TFilePopupMenu::openContainingFolder(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath()));
}

// Paths go to the clipboard one absolute path per line, with no trailing line break.
void TFilePopupMenu::copyPaths(const QStringList& paths) {
    QStringList absolute;
    for (const QString& path : usable(paths)) {
        absolute.append(QFileInfo(path).absoluteFilePath());
    }
    QGuiApplication::clipboard()->setText(absolute.join(QLatin1Char('\n')));
}

// An empty path returns false before the host is asked anything.
bool TFilePopupMenu::moveToTrash(const QString& path) {
    if (path.isEmpty() || !host_.confirmTrash(path)) {
        return false;
    }
    try {
        FileOps::removeFile(path, true);
    } catch (const Threads::Exception& error) {
        // The inner message is preferred when it is non-empty; otherwise the exception's own
        // message is used.
        const QString reason =
            error.innerMessage().isEmpty() ? error.message() : error.innerMessage();
        host_.reportFailure(path, reason);
        return false;
    }
    // The signal is emitted only after removeFile returned without throwing.
    emit fileTrashed(path);
    return true;
}
