// SPDX-License-Identifier: GPL-3.0-or-later
#include "CompareActions.h"

// Alt and Ctrl are checked before the key, so any press with either held, such as Ctrl+N, yields
// None.
CompareAction actionOfKey(int key, Qt::KeyboardModifiers modifiers) {
    if (modifiers & (Qt::AltModifier | Qt::ControlModifier)) {
        return CompareAction::None;
    }
    // Qt sets KeypadModifier for keys on the numeric keypad, and only this flag tells keypad 6 and
    // the decimal key apart from the main row's 6, '.' and ','.
    const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
    switch (key) {
    case Qt::Key_1:
        return CompareAction::DeleteFirst;
    case Qt::Key_2:
        return CompareAction::DeleteCandidate;
    case Qt::Key_3:
        return CompareAction::SwapOntoCandidate;
    case Qt::Key_4:
        return CompareAction::SwapOntoFirst;
    case Qt::Key_5:
        return CompareAction::DeleteBoth;
    case Qt::Key_6:
        // The main row's 6 gives None; only keypad 6 steps fast, while F steps fast with or
        // without the flag.
        return keypad ? CompareAction::FastStep : CompareAction::None;
    case Qt::Key_F:
        return CompareAction::FastStep;
    case Qt::Key_Period:
    case Qt::Key_Comma: // the keypad's decimal key under a locale with a comma
        return keypad ? CompareAction::Next : CompareAction::None;
    case Qt::Key_N:
        return CompareAction::Next;
    case Qt::Key_P:
    case Qt::Key_F1:
        return CompareAction::Previous;
    case Qt::Key_S:
    case Qt::Key_F4:
        return CompareAction::SemiAutomated;
    default:
        return CompareAction::None;
    }
}
