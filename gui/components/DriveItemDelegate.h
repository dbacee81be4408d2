// SPDX-License-Identifier: GPL-3.0-or-later
// How the drive dialog draws a volume in its list: the drive icon, the label
// with the mount point, and the file system at the right.
#pragma once

#include <QStyledItemDelegate>

class DriveItemDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    // The file system name of an item (upper case), beside its display text
    // and its icon.
    static constexpr int FileSystemRole = Qt::UserRole + 1;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
