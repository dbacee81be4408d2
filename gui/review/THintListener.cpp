// SPDX-License-Identifier: GPL-3.0-or-later
#include "review/THintListener.h"

#include "review/HintWindows.h"

#include <QApplication>
#include <QHelpEvent>
#include <QScreen>
#include <QWidget>

THintListener::THintListener(QApplication& application, const QPixmap& logo, QObject* parent)
    : QObject(parent), application_(application), logo_(logo) {
    application_.installEventFilter(this);
}

THintListener::~THintListener() {
    application_.removeEventFilter(this);
}

TBaseHint* THintListener::currentHint() const {
    return window_ && window_->isVisible() ? window_.get() : nullptr;
}

void THintListener::hideHint() {
    if (window_) {
        window_->hide();
    }
    owner_.clear();
}

void THintListener::showHint(const QString& hint, const QPoint& globalPos, QWidget* owner) {
    if (Hint::isBlank(hint)) {
        hideHint();
        return;
    }
    const Hint::Choice choice = Hint::choose(hint);
    // A new window when the kind changes: the two kinds lay out differently.
    if (!window_ || kind_ != choice.kind) {
        if (choice.kind == Hint::Kind::File) {
            window_ = std::make_unique<TFileHint>();
        } else {
            window_ = std::make_unique<TBaseHint>();
        }
        window_->setLogo(logo_);
        kind_ = choice.kind;
    }
    window_->setHintText(choice.text);

    // Below right of the pointer, kept on its screen.
    QPoint at = globalPos + QPoint(2, 16);
    if (const QScreen* screen = QGuiApplication::screenAt(globalPos)) {
        const QRect area = screen->availableGeometry();
        at.setX(qMax(area.left(), qMin(at.x(), area.right() - window_->width())));
        if (at.y() + window_->height() > area.bottom()) {
            at.setY(globalPos.y() - window_->height() - 4);
        }
    }
    window_->move(at);
    window_->show();
    if (owner != nullptr && owner != owner_) {
        // A hint must not outlive the widget it explains.
        connect(owner, &QObject::destroyed, this, &THintListener::hideHint, Qt::UniqueConnection);
    }
    owner_ = owner;
    emit hintShown(window_.get());
}

bool THintListener::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ToolTip: {
        auto* widget = qobject_cast<QWidget*>(watched);
        // A widget without a hint of its own: Qt offers the event to its
        // parent next (and to us again), and item views show their items'.
        if (widget == nullptr || widget->toolTip().isEmpty()) {
            return false;
        }
        showHint(widget->toolTip(), static_cast<QHelpEvent*>(event)->globalPos(), widget);
        return true;
    }
    case QEvent::Leave:
        if (watched == owner_) {
            hideHint();
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ApplicationDeactivate:
        if (currentHint() != nullptr) {
            hideHint();
        }
        break;
    default:
        break;
    }
    return false;
}
