// SPDX-License-Identifier: GPL-3.0-or-later
// Which pairs a search compares. The numbers are stored in the settings file
// and used by the comparison routines, so they never change.
#pragma once

#include <cstdint>
#include <optional>

enum class SearchMode : std::int32_t {
    Normal = 0,        // every pair
    Inclusive = 1,     // pairs within one directory
    Exclusive = 2,     // pairs from two directories
    ListInclusive = 3, // pairs within one folder of the folder list
    ListExclusive = 4, // pairs from two folders of the folder list
};

constexpr std::int32_t searchModeCode(SearchMode mode) noexcept {
    return static_cast<std::int32_t>(mode);
}

// The mode of a stored number; nothing for a number no mode has.
constexpr std::optional<SearchMode> searchModeOf(std::int32_t code) noexcept {
    if (code < searchModeCode(SearchMode::Normal) ||
        code > searchModeCode(SearchMode::ListExclusive)) {
        return std::nullopt;
    }
    return static_cast<SearchMode>(code);
}
