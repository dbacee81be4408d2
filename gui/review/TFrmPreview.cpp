// SPDX-License-Identifier: GPL-3.0-or-later
#include "review/TFrmPreview.h"

#include "components/IconManagement.h"
#include "review/Thumbnailer.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <qdrawutil.h>

namespace {

constexpr int PlaceholderSize = 80;
constexpr int IconInset = 4;
constexpr int FocusInset = 6;

QPixmap defaultPlaceholder() {
    QPixmap pixmap(PlaceholderSize, PlaceholderSize);
    pixmap.fill(QColor(224, 224, 224));
    return pixmap;
}

} // namespace

TFrmPreview::TFrmPreview(QWidget* owner, TIconManagement& icons, const QString& path,
                         const QPixmap& placeholder)
    : QWidget(nullptr), path_(path), icons_(icons), placeholder_(placeholder) {
    // Named before it joins its owner, so the count is of the frames before it.
    setObjectName(QStringLiteral("frm%1").arg(owner != nullptr ? owner->children().size() : 0));
    setParent(owner);
    setFixedSize(FrameSize, FrameSize);
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setToolTip(QStringLiteral("!") + path);
    thumbnailer_ = std::make_unique<Thumbnailer>(
        path, QSize(FrameSize, FrameSize), this,
        [this](const ThumbnailResult& result) { thumbnailArrived(result); });
}

TFrmPreview::~TFrmPreview() = default;

void TFrmPreview::setSelected(bool selected) {
    if (selected_ != selected) {
        selected_ = selected;
        update();
    }
}

void TFrmPreview::thumbnailArrived(const ThumbnailResult& result) {
    thumbnailer_.reset(); // its thread has done its part
    hasThumbnail_ = result.code == 0 && !result.image.isNull();
    const QPixmap picture = hasThumbnail_
                                ? QPixmap::fromImage(result.image)
                                : (placeholder_.isNull() ? defaultPlaceholder() : placeholder_)
                                      .scaled(PlaceholderSize, PlaceholderSize,
                                              Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    QPixmap surface(size());
    surface.fill(Qt::white);
    QPainter painter(&surface);
    // A thumbnail is centred; the larger placeholder is cut to the frame.
    painter.drawPixmap((width() - picture.width()) / 2, (height() - picture.height()) / 2, picture);
    const QPixmap icon = icons_.pixmap(icons_.GetFileIconIndex(path_, false));
    if (!icon.isNull()) {
        painter.drawPixmap(width() - icon.width() - IconInset, IconInset, icon);
    }
    painter.end();
    surface_ = surface;
    update();
    emit ready(hasThumbnail_);
}

void TFrmPreview::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    if (surface_.isNull()) {
        painter.fillRect(rect(), Qt::white);
        return;
    }
    painter.drawPixmap(event->rect(), surface_, event->rect());
    qDrawShadePanel(&painter, rect(), palette(), selected_, 1);
    if (selected_) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(FocusInset, FocusInset, -FocusInset, -FocusInset);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}

void TFrmPreview::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        emit clicked();
    }
    QWidget::mousePressEvent(event);
}

void TFrmPreview::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        emit clicked();
    }
    QWidget::mouseDoubleClickEvent(event);
}
