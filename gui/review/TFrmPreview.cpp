// SPDX-License-Identifier: GPL-3.0-or-later
#include "review/TFrmPreview.h"

#include "components/IconManagement.h"
#include "review/Thumbnailer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <qdrawutil.h>

namespace {

// The placeholder (80) is larger than the frame (60), so centring puts it at (60 - 80) / 2 = -10,
// cutting 10 pixels from each side.
constexpr int PlaceholderSize = 80;
constexpr int IconInset = 4;
constexpr int FocusInset = 6;
constexpr int KeyFocusWidth = 2;

// The fallback placeholder when none is given: a plain grey square.
QPixmap defaultPlaceholder() {
    QPixmap pixmap(PlaceholderSize, PlaceholderSize);
    pixmap.fill(QColor(224, 224, 224));
    return pixmap;
}

// What a screen reader meets: a list item named after its file, selectable,
// and selected while its candidate is the one shown.
class PreviewAccessible final : public QAccessibleWidget {
public:
    explicit PreviewAccessible(TFrmPreview* preview)
        : QAccessibleWidget(preview, QAccessible::ListItem) {}

    // The selected flag mirrors isSelected; setSelected announces each change.
    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.selectable = true;
        state.selected = preview()->isSelected();
        return state;
    }

    // Pressed (or selected) through the interface, it chooses its candidate
    // as a click does.
    QStringList actionNames() const override {
        // The press action is listed first, ahead of the widget's own actions.
        return QStringList{pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& name) override {
        // Press emits the same clicked signal a left click does.
        if (name == pressAction()) {
            emit preview()->clicked();
        } else {
            QAccessibleWidget::doAction(name);
        }
    }

private:
    TFrmPreview* preview() const { return static_cast<TFrmPreview*>(widget()); }
};

// The interface is made only for the class name "TFrmPreview"; null lets Qt try its other
// factories.
QAccessibleInterface* previewInterface(const QString& className, QObject* object) {
    if (className == QLatin1String("TFrmPreview")) {
        return new PreviewAccessible(static_cast<TFrmPreview*>(object));
    }
    return nullptr;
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
    // Hint::choose strips the leading "!" and picks the file hint. An empty path leaves a lone
    // "!", which is shown as a base hint.
    setToolTip(QStringLiteral("!") + path);
    // Reached with Tab like any control; Space or Enter chooses it.
    setFocusPolicy(Qt::StrongFocus);
    // Qt owns the interfaces a factory makes and keeps the factory for the process.
    static const bool factoryInstalled = [] {
        // The static initialiser runs once per process, so the factory is installed once however
        // many frames are made.
        QAccessible::installFactory(&previewInterface);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // Screen readers hear the bare file name, with the full path as the description.
    setAccessibleName(QFileInfo(path).fileName());
    setAccessibleDescription(path);
    // The Thumbnailer is started last, once every member its callback touches is set.
    thumbnailer_ = std::make_unique<Thumbnailer>(
        path, QSize(FrameSize, FrameSize), this,
        [this](const ThumbnailResult& result) { thumbnailArrived(result); });
}

TFrmPreview::~TFrmPreview() = default;

void TFrmPreview::setSelected(bool selected) {
    // Work happens only on a real change. The state in the event marks which flag changed, not its
    // new value.
    if (selected_ != selected) {
        selected_ = selected;
        update();
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void TFrmPreview::thumbnailArrived(const ThumbnailResult& result) {
    thumbnailer_.reset(); // its thread has done its part
    // The picture counts as a thumbnail only when the code is 0 and the image is not null. Only
    // the placeholder is scaled, to 80 x 80 ignoring aspect ratio; a thumbnail is drawn at the
    // size it arrived.
    hasThumbnail_ = result.code == 0 && !result.image.isNull();
    const QPixmap picture = hasThumbnail_
                                ? QPixmap::fromImage(result.image)
                                : (placeholder_.isNull() ? defaultPlaceholder() : placeholder_)
                                      .scaled(PlaceholderSize, PlaceholderSize,
                                              Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    // The frame's picture is composed once here; paintEvent only copies from it.
    QPixmap surface(size());
    surface.fill(Qt::white);
    QPainter painter(&surface);
    // A thumbnail is centred; the larger placeholder is cut to the frame.
    painter.drawPixmap((width() - picture.width()) / 2, (height() - picture.height()) / 2, picture);
    // The icon is drawn 4 pixels in from the top right corner, or skipped when the icon list gives
    // a null pixmap.
    const QPixmap icon = icons_.pixmap(icons_.GetFileIconIndex(path_, false));
    if (!icon.isNull()) {
        painter.drawPixmap(width() - icon.width() - IconInset, IconInset, icon);
    }
    painter.end();
    surface_ = surface;
    update();
    // Emitted after surface_ is set, so isReady is already true in any handler of ready.
    emit ready(hasThumbnail_);
}

void TFrmPreview::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    // Until the picture is ready the frame is plain white with no edge. Afterwards only the
    // exposed region is copied, and the 1-pixel shade panel is sunken when selected, raised
    // otherwise.
    if (surface_.isNull()) {
        painter.fillRect(rect(), Qt::white);
    } else {
        painter.drawPixmap(event->rect(), surface_, event->rect());
        qDrawShadePanel(&painter, rect(), palette(), selected_, 1);
    }
    // The dotted focus rectangle is drawn 6 pixels in, and only when the frame is selected and
    // ready.
    if (selected_ && !surface_.isNull()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(FocusInset, FocusInset, -FocusInset, -FocusInset);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
    if (hasFocus()) {
        // The keyboard's place, apart from the selection's dotted rectangle.
        painter.setPen(QPen(palette().color(QPalette::Highlight), KeyFocusWidth));
        painter.setBrush(Qt::NoBrush);
        // Insetting by the pen width, and one more on the right and bottom for drawRect's extra
        // pixel, keeps the 2-wide frame inside the widget.
        painter.drawRect(
            rect().adjusted(KeyFocusWidth, KeyFocusWidth, -KeyFocusWidth - 1, -KeyFocusWidth - 1));
    }
}

void TFrmPreview::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Only a bare key or one from the keypad chooses the frame; with Shift, Ctrl and so on the
        // key goes to the base class.
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            event->accept();
            emit clicked();
            return;
        }
        break;
    default:
        break;
    }
    // Every other key goes on to the window (its key table).
    QWidget::keyPressEvent(event);
}

void TFrmPreview::focusInEvent(QFocusEvent* event) {
    // The repaint adds the keyboard focus frame.
    QWidget::focusInEvent(event);
    update();
}

void TFrmPreview::focusOutEvent(QFocusEvent* event) {
    // The repaint removes the keyboard focus frame.
    QWidget::focusOutEvent(event);
    update();
}

void TFrmPreview::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // Emitted on the press itself, not the release.
        emit clicked();
    }
    QWidget::mousePressEvent(event);
}

void TFrmPreview::mouseDoubleClickEvent(QMouseEvent* event) {
    // Qt sends a press before the double-click event, so a left double click emits clicked twice.
    if (event->button() == Qt::LeftButton) {
        emit clicked();
    }
    QWidget::mouseDoubleClickEvent(event);
}
