// SPDX-License-Identifier: GPL-3.0-or-later
// Where the program installs its hint listener on the application (the
// preview hints of the compare window hang off it).
#pragma once

class QApplication;

void installHintListener(QApplication& application);
