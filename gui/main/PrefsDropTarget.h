// SPDX-License-Identifier: GPL-3.0-or-later
// Files and folders dropped from the desktop on the preferences box start a
// search with exactly those items. Drops are taken only while accepting (not
// while the window is busy).
#pragma once

#include <QObject>
#include <QStringList>

class QMimeData;
class QWidget;

class TPrefsDropTarget : public QObject {
    Q_OBJECT

public:
    // Listens on `target`, which from now on accepts drops. Not accepting at
    // first.
    explicit TPrefsDropTarget(QWidget* target);

    void setAccepting(bool accepting) { accepting_ = accepting; }
    bool accepting() const { return accepting_; }

    // The local paths of a drop; empty when it carries none.
    static QStringList localPaths(const QMimeData* data);

signals:
    void dropped(const QStringList& paths);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool accepting_ = false;
};
