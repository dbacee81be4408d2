// SPDX-License-Identifier: GPL-3.0-or-later
#include "components/DirectoryDialog.h"

#include <QFileDialog>

TDirectoryDialog::TDirectoryDialog(QWidget* owner) : QObject(owner), owner_(owner) {}

void TDirectoryDialog::setDefaultBrowser(Browser) {}

bool TDirectoryDialog::Execute() {
    return false;
}

QString TDirectoryDialog::systemBrowser(const Request&) {
    return {};
}
