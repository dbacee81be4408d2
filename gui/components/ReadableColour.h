// SPDX-License-Identifier: GPL-3.0-or-later
// Fixed text colours (red for equal facts, green for the larger or newer,
// navy panels, link blue) that stay readable on any desktop palette: each is
// kept as it is where it stands out enough from the background it is drawn
// on, and otherwise made darker on light backgrounds or lighter on dark ones,
// keeping its hue.
#pragma once

#include <QColor>

class QWidget;

namespace Readable {

// The fixed colours the windows draw text in, besides those of the facts.
inline QColor linkColour() {
    return {0, 0, 255};
}
inline QColor linkHoverColour() {
    return {255, 0, 0};
}
inline QColor navyColour() {
    return {0, 0, 128};
}

// The contrast a text needs against its background (the usual guideline for
// normal-sized text).
inline constexpr double MinimumContrast = 4.5;

// Relative luminance of an sRGB colour, 0 (black) to 1 (white).
double luminance(const QColor& colour);
// Contrast ratio of two colours, 1 (same luminance) to 21 (black on white).
double contrast(const QColor& first, const QColor& second);
// colour where its contrast to background is at least minimum; else colour
// mixed with white or black (whichever stands out more from background),
// just far enough to reach minimum, or all the way where even that does not.
QColor on(const QColor& colour, const QColor& background, double minimum = MinimumContrast);

// The colour painted behind widget: the background of the nearest widget,
// itself included, that fills its background, or of its window.
QColor backgroundBehind(const QWidget* widget);

// From now on widget's text is drawn in colour, adjusted at every paint to
// the background it is drawn on; an invalid colour gives the text back the
// palette's own text colour.
void setTextColour(QWidget* widget, const QColor& colour);
// The colour set by setTextColour (invalid when none).
QColor textColour(const QWidget* widget);

} // namespace Readable
