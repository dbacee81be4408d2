// SPDX-License-Identifier: GPL-3.0-or-later
// Names for assistive technologies (screen readers, automation through
// AT-SPI) where Qt finds none on its own: controls that show only a picture
// carry their meaning in the hint, and that hint becomes their name.
#pragma once

class QWidget;

namespace Accessibility {

// From now on control's accessible name is its hint, following every later
// hint (a language change, a hint that names the file in question). The "!"
// that marks a file hint is left out.
void nameByHint(QWidget* control);

// nameByHint for every button below root that shows no caption and has no
// label naming it.
void nameHintOnlyButtons(QWidget* root);

} // namespace Accessibility
