// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReadableColour.h"

#include "Children.h"

#include <QEvent>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace Readable {

namespace {

double linear(double channel) {
    // Turns a 0..1 channel into linear light: 0.5 gives ((0.5 + 0.055) / 1.055)^2.4, about 0.214,
    // while values up to 0.04045 are only scaled.
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

QColor mixed(const QColor& from, const QColor& to, double share) {
    const auto channel = [share](int a, int b) {
        // Moves each channel `share` of the way and rounds: blue from 0 to 255 at 0.5 gives 127.5,
        // rounded to 128. The result is always opaque.
        return static_cast<int>(std::lround(a + (b - a) * share));
    };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()));
}

// A child of the widget that holds the wanted colour and, before each paint,
// puts its readable form into the widget's palette. The palette changes only
// when the background did, and the repaint that follows finds it settled.
class TextTint final : public QObject {
public:
    explicit TextTint(QWidget* widget) : QObject(widget), widget_(widget) {
        setObjectName(QStringLiteral("TextTint"));
        // Parented to the widget, so it is destroyed with it, and it filters the widget's events
        // to see each paint.
        widget->installEventFilter(this);
    }

    QColor wanted;

    void apply() {
        // An invalid wanted colour yields an invalid readable one, which takes the branch below.
        const QColor readable = wanted.isValid() ? on(wanted, backgroundBehind(widget_)) : QColor();
        QPalette palette = widget_->palette();
        if (!readable.isValid()) {
            if (widget_->testAttribute(Qt::WA_SetPalette) &&
                palette.isBrushSet(QPalette::Active, QPalette::WindowText)) {
                // Back to the colours of the surroundings.
                widget_->setPalette(QPalette());
            }
            return;
        }
        // Only a real change reaches setPalette, which schedules another paint; an unchanged
        // palette ends the cycle.
        if (palette.color(QPalette::WindowText) != readable ||
            palette.color(QPalette::Text) != readable) {
            palette.setColor(QPalette::WindowText, readable);
            palette.setColor(QPalette::Text, readable);
            widget_->setPalette(palette);
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::Paint) {
            apply();
        }
        // Never consumes the paint: the widget still draws, now with the updated palette.
        return false;
    }

private:
    QWidget* widget_;
};

TextTint* tintOf(const QWidget* widget) {
    // Direct children only, so a tint on a child widget is not taken for this widget's own.
    return widget->findChild<TextTint*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

double luminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    // Green weighs most: navy (0, 0, 128) gives 0.0722 × 0.216, about 0.0156.
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

double contrast(const QColor& first, const QColor& second) {
    const double a = luminance(first);
    const double b = luminance(second);
    // The 0.05 keeps black from dividing by zero: white on black gives 1.05 / 0.05 = 21, and navy
    // on white gives about 16.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor on(const QColor& colour, const QColor& background, double minimum) {
    const QColor rgb = colour.toRgb();
    if (contrast(rgb, background) >= minimum) {
        return rgb;
    }
    const QColor white(255, 255, 255);
    const QColor black(0, 0, 0);
    // On a white background, white gives 1 and black gives 21, so black is the target.
    const QColor target =
        contrast(white, background) >= contrast(black, background) ? white : black;
    if (contrast(target, background) < minimum) {
        // Even the full target falls short, so it is the best on offer.
        return target;
    }
    // The contrast grows steadily on the way to the target: the least share
    // that reaches minimum, to a thousandth.
    double low = 0.0;
    double high = 1.0;
    // low always misses and high always reaches; ten halvings bring the gap under 0.001.
    while (high - low > 0.001) {
        const double middle = (low + high) / 2;
        if (contrast(mixed(rgb, target, middle), background) >= minimum) {
            high = middle;
        } else {
            low = middle;
        }
    }
    QColor result = mixed(rgb, target, high);
    // Rounding to whole channels may fall just short.
    while (contrast(result, background) < minimum && result != target) {
        high = std::min(1.0, high + 0.01);
        result = mixed(rgb, target, high);
    }
    return result;
}

QColor backgroundBehind(const QWidget* widget) {
    for (const QWidget* current = widget; current != nullptr; current = current->parentWidget()) {
        if (current->autoFillBackground() || current->isWindow()) {
            // Uses that widget's background role, which need not be Window.
            return current->palette().color(current->backgroundRole());
        }
    }
    return widget->palette().color(QPalette::Window);
}

void setTextColour(QWidget* widget, const QColor& colour) {
    TextTint* tint = tintOf(widget);
    // Without a tint, an invalid colour has nothing to undo, so no child is made.
    if (tint == nullptr) {
        if (!colour.isValid()) {
            return;
        }
        tint = Components::makeChild<TextTint>(widget);
    }
    tint->wanted = colour;
    // Applied at once so the palette is already right for the paint that update asks for.
    tint->apply();
    widget->update();
}

QColor textColour(const QWidget* widget) {
    const TextTint* tint = tintOf(widget);
    return tint != nullptr ? tint->wanted : QColor();
}

} // namespace Readable
