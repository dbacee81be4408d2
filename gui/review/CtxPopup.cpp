// SPDX-License-Identifier: GPL-3.0-or-later
#include "review/CtxPopup.h"

#include "components/IconManagement.h"
#include "review/FilePopupMenu.h"
#include "review/MenuCaption.h"

#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMenu>
#include <QUrl>
#include <QWidget>

// The menu is parented to the parent widget. The folder icon is taken once from the system icon
// provider.
CtxPopup::CtxPopup(QWidget* parent, TIconManagement& icons, TFilePopupMenu& fileMenu)
    : QObject(parent), menu_(new QMenu(parent)), icons_(icons), fileMenu_(fileMenu),
      folderIcon_(QFileIconProvider().icon(QFileIconProvider::Folder)) {
    menu_->setObjectName(QStringLiteral("CtxPopup"));
    // The first two captions are left empty; prepare fills them for each file.
    QAction* open = addAction("CtxOpen", QString());
    QAction* folder = addAction("CtxOpenFolder", QString());
    menu_->addSeparator();
    QAction* remove = addAction("CtxDelete", tr("&Delete this file"));
    QAction* both = addAction("CtxDeleteBoth", tr("Delete &both files"));
    menu_->addSeparator();
    QAction* swap = addAction("CtxSwap", tr("&Overwrite other with this file"));
    menu_->addSeparator();
    QAction* shell = addAction("CtxWCM", tr("Context menu"));
    menu_->addSeparator();
    addAction("CtxProperties", tr("Properties"));

    // The signals carry the side set by the last prepare, so the receiver knows which file of the
    // pair is meant.
    connect(open, &QAction::triggered, this, [this]() { emit openRequested(side_); });
    connect(folder, &QAction::triggered, this, [this]() {
        // Opens the folder that contains the file, not the file itself.
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(path_).absolutePath()));
    });
    connect(remove, &QAction::triggered, this, [this]() { emit deleteRequested(side_); });
    connect(both, &QAction::triggered, this, [this]() { emit deleteBothRequested(); });
    connect(swap, &QAction::triggered, this, [this]() { emit swapRequested(side_); });
    connect(shell, &QAction::triggered, this,
            [this]() { fileMenu_.showShellMenu({path_}, QCursor::pos()); });
}

// The object name is what action() later uses to find the item again.
QAction* CtxPopup::addAction(const char* name, const QString& caption) {
    QAction* action = menu_->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    return action;
}

QAction* CtxPopup::action(const QString& name) const {
    // QMenu::addAction makes each action a child of the menu, so a search of the direct children
    // is enough.
    return menu_->findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

// For an empty path it returns false and keeps the side and path of the last call. Otherwise it
// records both, then gives the first item the file's name and icon and the second item the folder
// in native separators.
bool CtxPopup::prepare(Side side, const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    side_ = side;
    path_ = path;
    const QFileInfo info(path);
    QAction* open = action(QStringLiteral("CtxOpen"));
    open->setText(menuCaption(info.fileName()));
    // The icon comes from the icon manager by the index it looks up for the path.
    open->setIcon(icons_.icon(icons_.GetFileIconIndex(path, false)));
    QAction* folder = action(QStringLiteral("CtxOpenFolder"));
    folder->setText(menuCaption(QDir::toNativeSeparators(info.absolutePath())));
    folder->setIcon(folderIcon_);
    return true;
}

// The menu is shown only when a file path has been recorded.
void CtxPopup::popup(Side side, const QString& path, const QPoint& pos) {
    prepare(side, path);
    if (!path_.isEmpty()) {
        menu_->popup(pos);
    }
}
