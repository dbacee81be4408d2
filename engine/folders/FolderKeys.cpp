// SPDX-License-Identifier: GPL-3.0-or-later
#include "folders/FolderKeys.h"

namespace Folders {

KeyAction folderKeyAction(int key, Qt::KeyboardModifiers modifiers) {
    // Alt cancels every action, Ctrl+Alt+Delete included.
    if (modifiers.testFlag(Qt::AltModifier)) {
        return KeyAction::None;
    }
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    // Shift is never tested, so Ctrl+Shift+A still selects all and Shift+Delete removes; with Ctrl
    // held, '+' does nothing.
    if (ctrl) {
        if (key == Qt::Key_Delete) {
            return KeyAction::ClearList;
        }
        // Keypad 1 counts only with the keypad modifier; the main-row 1 with Ctrl does nothing.
        if (key == Qt::Key_A || (key == Qt::Key_1 && keypad)) {
            return KeyAction::SelectAll;
        }
        return KeyAction::None;
    }
    switch (key) {
    case Qt::Key_Delete:
        return KeyAction::RemoveSelected;
    case Qt::Key_Clear:
        return KeyAction::ClearList;
    case Qt::Key_Plus:
        return KeyAction::AddFolder;
    default:
        return KeyAction::None;
    }
}

} // namespace Folders
