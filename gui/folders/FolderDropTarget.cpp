// SPDX-License-Identifier: GPL-3.0-or-later
#include "folders/FolderDropTarget.h"

#include "folders/DroppedPaths.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace Folders {

namespace {

// The list only reads the dropped addresses, so it never asks for a move: a
// source that honours a move removes its files once the drop succeeds.
bool acceptAsCopy(QDropEvent* event) {
    const Qt::DropActions possible = event->possibleActions();
    // Copy is preferred and a link is the fallback; a drag that offers only a move is refused.
    if (possible.testFlag(Qt::CopyAction)) {
        event->setDropAction(Qt::CopyAction);
    } else if (possible.testFlag(Qt::LinkAction)) {
        event->setDropAction(Qt::LinkAction);
    } else {
        event->ignore();
        return false;
    }
    event->accept();
    return true;
}

} // namespace

TFolderDropTarget::TFolderDropTarget(QWidget* target, QObject* parent)
    : QObject(parent), target_(target) {
    // Without this, the widget receives no drag events for the filter to see.
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

bool TFolderDropTarget::eventFilter(QObject* watched, QEvent* event) {
    if (watched != target_) {
        return false;
    }
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* enter = static_cast<QDragEnterEvent*>(event);
        const QMimeData* data = enter->mimeData();
        // Decided once here; moves reuse it, and the drop reads the addresses again.
        dragHasPaths_ = data != nullptr && data->hasUrls() && hasLocalPath(data->urls());
        if (!accepting_ || !dragHasPaths_ || !acceptAsCopy(enter)) {
            enter->ignore();
        }
        // Every drag event is consumed, so the widget's own drag handlers never run.
        return true;
    }
    case QEvent::DragMove: {
        auto* move = static_cast<QDragMoveEvent*>(event);
        // accepting_ is checked again on each move, because it may change during a drag.
        if (!accepting_ || !dragHasPaths_ || !acceptAsCopy(move)) {
            move->ignore();
        }
        return true;
    }
    case QEvent::DragLeave:
        dragHasPaths_ = false;
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QMimeData* data = drop->mimeData();
        if (!accepting_ || data == nullptr || !data->hasUrls()) {
            drop->ignore();
            return true;
        }
        const QStringList paths = localPathsOf(data->urls());
        // A drop holding only non-local addresses is refused rather than emitting an empty list.
        if (paths.isEmpty()) {
            drop->ignore();
            return true;
        }
        // When acceptAsCopy refuses, it has already ignored the drop.
        if (!acceptAsCopy(drop)) {
            return true;
        }
        emit pathsDropped(paths);
        return true;
    }
    default:
        // Other events pass through to the widget untouched.
        return false;
    }
}

} // namespace Folders
