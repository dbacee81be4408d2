// SPDX-License-Identifier: GPL-3.0-or-later
#include "HoverHelp.h"

#include "components/InfoPanel.h"

#include <QEvent>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>

// panel_ and pages_ are held as QPointers, so show and hide do nothing once those widgets are
// deleted.
THoverHelp::THoverHelp(TInfoPanel* panel, QTabWidget* pages, std::function<bool()> active,
                       QObject* parent)
    : QObject(parent), panel_(panel), pages_(pages), active_(std::move(active)) {
    // The panel must not take the mouse from the control it describes.
    panel_->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void THoverHelp::watch(const QList<QWidget*>& controls) {
    for (QWidget* control : controls) {
        controls_ << control;
        control->installEventFilter(this);
    }
}

// These widgets are filtered but not added to controls_, so entering one only hides the panel.
void THoverHelp::hideOver(const QList<QWidget*>& widgets) {
    for (QWidget* widget : widgets) {
        widget->installEventFilter(this);
    }
}

QRect THoverHelp::placement(const QRect& page, const QRect& control, int height) {
    const int width = std::max(0, page.width() - 4);
    int top = page.top() + 8;
    // Example: page (0,0,300,200), a control spanning y 10 to 30, height 40. The top band y 8 to
    // 47 covers the control, and its centre 20 is above the page centre 100, so top becomes max(8,
    // 199-8-40) = 151.
    if (control.intersects(QRect(page.left(), top, page.width(), height)) &&
        control.center().y() < page.center().y()) {
        // The max keeps the panel at the top when the page is shorter than the panel plus both
        // margins.
        top = std::max(page.top() + 8, page.bottom() - 8 - height);
    }
    return {page.left() + 2, top, width, height};
}

void THoverHelp::show(QWidget* control) {
    // Missing widgets, inactive help or a control without a tool tip all hide the panel instead of
    // showing an empty one.
    if (!panel_ || !pages_ || control == nullptr || !active_() || control->toolTip().isEmpty()) {
        hide();
        return;
    }
    QWidget* host = panel_->parentWidget();
    QWidget* page = pages_->currentWidget();
    if (host == nullptr || page == nullptr) {
        // Without a host or a page, the panel is left as it is.
        return;
    }
    // Both rectangles are mapped into the host's coordinates, because the panel's geometry is set
    // there.
    const QRect pageRect(page->mapTo(host, QPoint(0, 0)), page->size());
    const QRect controlRect(control->mapTo(host, QPoint(0, 0)), control->size());
    panel_->setCaption(control->toolTip());
    // The width first: with AutoHeight the panel's height follows its text.
    panel_->resize(std::max(0, pageRect.width() - 4), panel_->height());
    // The height is read after the resize, so it fits the wrapped caption at the new width.
    panel_->setGeometry(placement(pageRect, controlRect, panel_->height()));
    panel_->raise();
    panel_->show();
}

void THoverHelp::hide() {
    if (panel_ && panel_->isVisible()) {
        panel_->hide();
    }
}

bool THoverHelp::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool control = widget != nullptr && controls_.contains(widget);
    switch (event->type()) {
    case QEvent::Enter:
        if (control) {
            show(widget);
        } else {
            hide();
        }
        break;
    case QEvent::Leave:
        if (control) {
            hide();
        }
        break;
    case QEvent::ToolTip:
        // The panel shows the hint already; a tool tip would repeat it.
        if (control && active_()) {
            // Returning true swallows the tool tip only while help is active; otherwise the usual
            // tool tip appears.
            return true;
        }
        break;
    default:
        break;
    }
    // Enter and Leave are never consumed here; the watched widget still gets them.
    return QObject::eventFilter(watched, event);
}
