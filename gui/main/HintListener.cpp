// SPDX-License-Identifier: GPL-3.0-or-later
#include "HintListener.h"

#include "Logo.h"
#include "review/THintListener.h"

#include <QApplication>

void installHintListener(QApplication& application) {
    // Owned by the application, so the hints are ours for the whole run.
    new THintListener(application, statusLogo(), &application);
}
