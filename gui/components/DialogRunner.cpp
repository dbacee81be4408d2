// SPDX-License-Identifier: GPL-3.0-or-later
#include "components/DialogRunner.h"

namespace Components {

int execDialog(QDialog& dialog) {
    return dialog.exec();
}

} // namespace Components
