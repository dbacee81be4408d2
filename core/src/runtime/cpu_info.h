// SPDX-License-Identifier: GPL-3.0-or-later
// What the version text says about the processor.
#pragma once

#include <cstdint>
#include <string>

namespace dorvane::runtime {

// Class from the feature words of processor leaf 1: "f10h" (ECX bit 6),
// "SSE3" (ECX bit 0), "SSE2" (EDX bit 26) or "Generic".
const char* cpuClassOf(uint32_t ecx, uint32_t edx);

// The 48-character brand string when it starts with a character, otherwise
// the 12-character vendor string.
std::string processorNameOf(const char (&brand)[48], const char (&vendor)[12]);

struct CpuInfo {
    const char* cpuClass;
    std::string name;
};
// Reads the running processor (Generic and an empty name off x86).
CpuInfo readCpuInfo();

// The library's version text.
std::string formatVersion(const char* decoders, const char* cpuClass, int processors,
                          uint32_t status, const std::string& processorName);

} // namespace dorvane::runtime
