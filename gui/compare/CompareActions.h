// SPDX-License-Identifier: GPL-3.0-or-later
// What a person can do in the compare window, and which key does what. The
// key table is a plain function so that it can be checked without a window.
#pragma once

#include <Qt>

#include <cstdint>

enum class CompareAction : std::int32_t {
    None = 0,
    DeleteFirst,       // ButtonDelete1, key 1
    DeleteCandidate,   // ButtonDelete2, key 2
    SwapOntoCandidate, // ButtonSwap1, key 3: the first file replaces the candidate
    SwapOntoFirst,     // ButtonSwap2, key 4: the candidate replaces the first file
    DeleteBoth,        // ButtonDeleteAll, key 5
    FastStep,          // ButtonFastStep, F or keypad 6
    Next,              // ButtonNext, N or keypad decimal point
    Previous,          // ButtonPrevious, P or F1
    SemiAutomated,     // ButtonSAO, S or F4 (also while the button is disabled)
};

// The action of a key press. Nothing while Alt or Ctrl is held. Digits act
// from the main row and the keypad; 6 and the decimal point only from the
// keypad (the main row's 6 and '.' do nothing).
CompareAction actionOfKey(int key, Qt::KeyboardModifiers modifiers);
