// SPDX-License-Identifier: GPL-3.0-or-later
#include "HintListener.h"

#include <QApplication>

void installHintListener(QApplication& application) {
    (void)application;
}
