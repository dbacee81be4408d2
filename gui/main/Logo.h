// SPDX-License-Identifier: GPL-3.0-or-later
// The small logo of the status bar and the hover panel: two overlapping
// picture frames, 14 x 16 pixels, on white so that it can be multiplied onto
// any background.
#pragma once

#include <QPixmap>

QPixmap statusLogo();
