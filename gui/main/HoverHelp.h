// SPDX-License-Identifier: GPL-3.0-or-later
// Hover help: pointing at a settings control shows its hint in the floating
// panel InfoPanel over the active settings page, while the window is not
// busy; leaving the control hides it. The panel takes the place of the
// control's tool tip. Main thread only.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>

class QTabWidget;
class QWidget;
class TInfoPanel;

class THoverHelp : public QObject {
    Q_OBJECT

public:
    // `panel` floats in its parent; `pages` is the page control whose active
    // page the panel covers; `active` says whether help is shown now.
    THoverHelp(TInfoPanel* panel, QTabWidget* pages, std::function<bool()> active,
               QObject* parent = nullptr);

    // Shows the hints of these controls.
    void watch(const QList<QWidget*>& controls);
    // Hides the panel when the mouse reaches these widgets.
    void hideOver(const QList<QWidget*>& widgets);

    void show(QWidget* control);
    void hide();

    // Where the panel goes for a control at `control` (both in the panel's
    // parent's coordinates) over the page at `page`: across the page, at its
    // top plus 8 pixels, or, when it would cover the control in the upper
    // half of the page, as far from its bottom, so that the panel never hides
    // what is pointed at.
    static QRect placement(const QRect& page, const QRect& control, int height);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<TInfoPanel> panel_;
    QPointer<QTabWidget> pages_;
    std::function<bool()> active_;
    QList<QPointer<QWidget>> controls_;
};
