// SPDX-License-Identifier: GPL-3.0-or-later
#include "components/DriveItemDelegate.h"

#include "components/FormRechooseDrive.h"

#include <QIcon>
#include <QPainter>

namespace {

// With ItemHeight 36 the icon is 32 px and IconTop is 2, which leaves 2 px below it: 2 + 32 + 2 =
// 36.
constexpr int IconSize = TFormRechooseDrive::ItemHeight - 4;
constexpr int IconLeft = 6;
constexpr int IconTop = 2;
// The text starts at 32 + 16 = 48 px. The icon ends at 6 + 32 = 38 px, which leaves a 10 px gap.
constexpr int TextLeft = IconSize + 16;
constexpr int Margin = 4;

} // namespace

void DriveItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const QPalette& palette = option.palette;
    const QRect area = option.rect;

    // save/restore keeps the pen set below from affecting whatever the same painter draws after
    // this item.
    painter->save();
    painter->fillRect(area, palette.color(selected ? QPalette::Highlight : QPalette::Base));

    const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
    icon.paint(painter, QRect(area.left() + IconLeft, area.top() + IconTop, IconSize, IconSize));

    painter->setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const QString fileSystem = index.data(FileSystemRole).toString();
    const QRect fileSystemRect = area.adjusted(TextLeft, 0, -Margin, 0);
    // The file system is drawn right-aligned first. Its width is then measured so that the label
    // can be cut to the space left of it.
    painter->drawText(fileSystemRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                      fileSystem);

    // For a file system text w px wide, the label area ends Margin + w + 2*Margin before the right
    // edge. The file system starts Margin + w before that edge, so the gap between the two is
    // 2*Margin = 8 px.
    const int fileSystemWidth = option.fontMetrics.horizontalAdvance(fileSystem) + 2 * Margin;
    const QRect textRect = area.adjusted(TextLeft, 0, -Margin - fileSystemWidth, 0);
    // ElideMiddle keeps both the start of the label and the end of the mount point visible when
    // the text is too wide.
    const QString text = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(),
                                                       Qt::ElideMiddle, textRect.width());
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter->restore();
}

QSize DriveItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const QString text =
        index.data(Qt::DisplayRole).toString() + index.data(FileSystemRole).toString();
    // The label and file system are measured as one run. The four margins cover the right margin,
    // the two-margin gap and one more. The height is always ItemHeight.
    return QSize(TextLeft + option.fontMetrics.horizontalAdvance(text) + 4 * Margin,
                 TFormRechooseDrive::ItemHeight);
}
