// SPDX-License-Identifier: GPL-3.0-or-later
// Shows the program's own hint windows instead of Qt's tool tips: an
// application-wide event filter on QEvent::ToolTip. A hint "!" + text gets a
// TFileHint, anything else a TBaseHint; a hint of blanks shows nothing.
// Removing the listener (destroying it) gives the tool tips back to Qt.
//
// The shown hint hides when the pointer leaves its widget, on a click or the
// wheel, and when the application loses focus; keys do not hide it.
//
// Threads: main thread only.
#pragma once

#include "review/HintText.h"

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <memory>

class QApplication;
class QWidget;
class TBaseHint;

class THintListener : public QObject {
    Q_OBJECT
public:
    // Installs itself on application (which must outlive it); logo goes into
    // the bar of every hint window.
    THintListener(QApplication& application, const QPixmap& logo, QObject* parent = nullptr);
    ~THintListener() override;

    // Shows hint for `owner` near globalPos (as a tool-tip event would);
    // a blank hint hides the current one.
    void showHint(const QString& hint, const QPoint& globalPos, QWidget* owner = nullptr);
    void hideHint();

    // The hint window on screen, or null.
    TBaseHint* currentHint() const;
    // The kind of the hint on screen (meaningful while currentHint() is set).
    Hint::Kind currentKind() const { return kind_; }

signals:
    // A hint window was shown (for the windows that want to follow it).
    void hintShown(TBaseHint* hint);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QApplication& application_;
    const QPixmap logo_;
    std::unique_ptr<TBaseHint> window_;
    Hint::Kind kind_ = Hint::Kind::Base;
    QPointer<QWidget> owner_;
};
