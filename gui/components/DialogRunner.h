// SPDX-License-Identifier: GPL-3.0-or-later
// How a component shows one of its modal dialogs or message boxes. The
// program runs them with exec(); tests pass a runner that opens the dialog,
// clicks in it and returns, so that no nested event loop waits for a person.
#pragma once

#include <QDialog>

#include <functional>

namespace Components {

// Shows `dialog` modally and returns once it is closed, with its result code.
using DialogRunner = std::function<int(QDialog& dialog)>;

// dialog.exec().
int execDialog(QDialog& dialog);

} // namespace Components
