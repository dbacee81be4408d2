// SPDX-License-Identifier: GPL-3.0-or-later
// What a key pressed in the folder list does. Pure.
#pragma once

#include <Qt>

namespace Folders {

enum class KeyAction { None, RemoveSelected, ClearList, AddFolder, SelectAll };

// Delete: remove the selected folders; the keypad's Clear key and
// Ctrl+Delete: clear the list; keypad + and '+': add a folder; Ctrl+A and
// Ctrl+keypad 1: select all. With Alt held nothing. key is a Qt::Key;
// modifiers may hold Qt::KeypadModifier.
KeyAction folderKeyAction(int key, Qt::KeyboardModifiers modifiers);

} // namespace Folders
