// SPDX-License-Identifier: GPL-3.0-or-later
// The pictures of the compare window that the desktop's icon theme does not
// offer in every style: the rules' marker and the two view buttons. Drawn,
// so they look the same on every desktop and need no files.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace CompareIcons {

// The marker beside the file the deletion rules would delete, also the
// picture of the button that deletes it.
QPixmap ruleMarker(int size);
// The thumbnail view: a picture fitted into its frame.
QIcon fitView();
// The full-size view: the picture at its own size, "1:1".
QIcon fullView();

} // namespace CompareIcons
