// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's size at start.
#pragma once

#include <QSize>

namespace WindowSizing {

// The client area the window was designed for, at 96 dots per inch.
inline constexpr QSize Design{942, 694};

// The smallest client area for a screen of `dotsPerInch` whose work area is
// `workArea`: the design size scaled by dotsPerInch / 96, each side limited
// to the work area. The window starts at this size.
QSize minimumClientSize(QSize design, double dotsPerInch, QSize workArea);

} // namespace WindowSizing
