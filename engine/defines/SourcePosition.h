// SPDX-License-Identifier: GPL-3.0-or-later
// Where a failure was raised: the source file's name without folder and
// extension, and the line ("Threads", 187). Exceptions of the program carry one
// so that a report points at the code that detected the failure.
#pragma once

#include <cstdint>
#include <source_location>
#include <string_view>

struct SourcePosition {
    std::string_view file; // e.g. "Threads"; empty when unknown
    std::uint32_t line = 0;

    bool known() const noexcept { return line != 0; }

    // The position of the call, or of the expression that uses it as a
    // default argument.
    static constexpr SourcePosition
    here(std::source_location where = std::source_location::current()) noexcept {
        std::string_view path = where.file_name();
        const auto slash = path.find_last_of('/');
        if (slash != std::string_view::npos) {
            path.remove_prefix(slash + 1);
        }
        const auto dot = path.find_last_of('.');
        if (dot != std::string_view::npos && dot != 0) {
            path = path.substr(0, dot);
        }
        return SourcePosition{path, where.line()};
    }
};
