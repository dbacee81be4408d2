// SPDX-License-Identifier: GPL-3.0-or-later
// The compare window's menu of one side's file. The window makes one CtxPopup
// and calls prepare before each showing with the side and its file; the
// captions of the first two entries are that file's name and folder, with
// their small icons. The actions carry the names of the language document
// (CtxOpen, CtxOpenFolder, CtxDelete, CtxDeleteBoth, CtxSwap, CtxWCM,
// CtxProperties), so the window's translation table gives them their texts.
//
// What the entries do:
//   CtxOpen, CtxDelete, CtxDeleteBoth, CtxSwap: the window's own commands,
//     asked for through the signals (as a double click or the buttons of
//     that side);
//   CtxOpenFolder: opens the folder on the desktop;
//   CtxWCM: the file menu of our own (TFilePopupMenu) at the pointer;
//   CtxProperties: nothing.
//
// Threads: main thread only.
#pragma once

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QString>

class QAction;
class QMenu;
class QWidget;
class TFilePopupMenu;
class TIconManagement;

class CtxPopup : public QObject {
    Q_OBJECT
public:
    enum class Side { Left, Right };
    Q_ENUM(Side)

    // The menu becomes a child of parent (the compare window). icons gives
    // the file's small icon, fileMenu the CtxWCM entry; both must outlive it.
    CtxPopup(QWidget* parent, TIconManagement& icons, TFilePopupMenu& fileMenu);

    QMenu* menu() const { return menu_; }
    // The entry named name (e.g. "CtxDelete"), or null.
    QAction* action(const QString& name) const;

    // Sets the menu up for side's file. An empty path (the right side without
    // a candidate) leaves the menu as it was and returns false.
    bool prepare(Side side, const QString& path);
    Side side() const { return side_; }
    const QString& path() const { return path_; }

    // prepare, then show the menu at pos (global).
    void popup(Side side, const QString& path, const QPoint& pos);

signals:
    void openRequested(CtxPopup::Side side);
    void deleteRequested(CtxPopup::Side side);
    void deleteBothRequested();
    void swapRequested(CtxPopup::Side side);

private:
    QAction* addAction(const char* name, const QString& caption);

    QMenu* menu_;
    TIconManagement& icons_;
    TFilePopupMenu& fileMenu_;
    // Folders are not cached in the icon list; one folder icon serves all.
    const QIcon folderIcon_;
    Side side_ = Side::Left;
    QString path_;
};
