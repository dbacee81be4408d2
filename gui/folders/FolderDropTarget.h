// SPDX-License-Identifier: GPL-3.0-or-later
// Takes paths dropped from the desktop (Qt drag and drop of text/uri-list) on
// one widget while it is accepting; local file: addresses only. The widget of
// an item view is its viewport. Nothing is read from disk during the drag:
// the paths leave through pathsDropped, and the receiver decides what they
// are. Main thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

namespace Folders {

class TFolderDropTarget : public QObject {
    Q_OBJECT

public:
    // Listens on target, which must outlive the drop target or be
    // destroyed with it (the parent); not accepting at first.
    TFolderDropTarget(QWidget* target, QObject* parent);

    void setAccepting(bool accepting) noexcept { accepting_ = accepting; }
    bool accepting() const noexcept { return accepting_; }

signals:
    // The local paths of a drop, as dropped (files and folders alike).
    void pathsDropped(const QStringList& paths);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> target_;
    bool accepting_ = false;
    bool dragHasPaths_ = false; // decided once on entering, not on every move
};

} // namespace Folders
