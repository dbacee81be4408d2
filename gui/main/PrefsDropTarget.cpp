// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrefsDropTarget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

// The filter is parented to the target, so it is deleted along with it.
TPrefsDropTarget::TPrefsDropTarget(QWidget* target) : QObject(target) {
    setObjectName(QStringLiteral("FileDropper"));
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

QStringList TPrefsDropTarget::localPaths(const QMimeData* data) {
    QStringList paths;
    if (data == nullptr || !data->hasUrls()) {
        return paths;
    }
    const QList<QUrl> urls = data->urls();
    for (const QUrl& url : urls) {
        // Non-local URLs and empty local paths are dropped, so a drop that mixes local and remote
        // items keeps only the local ones.
        if (url.isLocalFile() && !url.toLocalFile().isEmpty()) {
            paths << url.toLocalFile();
        }
    }
    return paths;
}

bool TPrefsDropTarget::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDropEvent*>(event);
        // A drag is accepted only while accepting and when it carries at least one local path.
        // Returning true keeps the target's own drag handling out either way.
        if (accepting_ && !localPaths(drag->mimeData()).isEmpty()) {
            drag->acceptProposedAction();
        } else {
            drag->ignore();
        }
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QStringList paths = localPaths(drop->mimeData());
        // A refused drop is still consumed, so it reaches no other handler.
        if (!accepting_ || paths.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        // The search runs in its own turn of the event loop, so that the
        // desktop's drag ends at once.
        QMetaObject::invokeMethod(
            this, [this, paths] { emit dropped(paths); }, Qt::QueuedConnection);
        return true;
    }
    default:
        // Any other event goes to the target unchanged.
        return QObject::eventFilter(watched, event);
    }
}
