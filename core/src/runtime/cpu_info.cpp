// SPDX-License-Identifier: GPL-3.0-or-later
#include "runtime/cpu_info.h"

#include <cstdio>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace dorvane::runtime {

// The tests run in this order, so the first set bit decides: ECX 0x41 gives "f10h" although bit 0
// is set too.
const char* cpuClassOf(uint32_t ecx, uint32_t edx) {
    if (ecx & (1u << 6)) {
        return "f10h";
    }
    if (ecx & 1u) {
        return "SSE3";
    }
    if (edx & (1u << 26)) {
        return "SSE2";
    }
    return "Generic";
}

std::string processorNameOf(const char (&brand)[48], const char (&vendor)[12]) {
    // strnlen bounds the length to the array, so a brand filling all 48 bytes without a terminator
    // is still taken whole.
    if (brand[0] != '\0') {
        return std::string(brand, strnlen(brand, sizeof(brand)));
    }
    return std::string(vendor, strnlen(vendor, sizeof(vendor)));
}

CpuInfo readCpuInfo() {
    CpuInfo info{"Generic", {}};
#if defined(__x86_64__) || defined(__i386__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    char vendor[12] = {};
    // The vendor text comes in EBX, EDX, ECX order; if leaf 0 is unavailable it stays empty.
    if (__get_cpuid(0, &a, &b, &c, &d)) {
        std::memcpy(vendor, &b, 4);
        std::memcpy(vendor + 4, &d, 4);
        std::memcpy(vendor + 8, &c, 4);
    }
    if (__get_cpuid(1, &a, &b, &c, &d)) {
        info.cpuClass = cpuClassOf(c, d);
    }
    char brand[48] = {};
    // Leaf 0x80000000 reports the highest extended leaf, and the brand needs leaves 0x80000002 to
    // 0x80000004, 16 bytes each.
    if (__get_cpuid(0x80000000u, &a, &b, &c, &d) && a >= 0x80000004u) {
        for (unsigned leaf = 0; leaf < 3; ++leaf) {
            unsigned regs[4] = {};
            __get_cpuid(0x80000002u + leaf, &regs[0], &regs[1], &regs[2], &regs[3]);
            std::memcpy(brand + leaf * 16, regs, 16);
        }
    }
    info.name = processorNameOf(brand, vendor);
#endif
    return info;
}

std::string formatVersion(const char* decoders, const char* cpuClass, int processors,
                          uint32_t status, const std::string& processorName) {
    // snprintf cuts the text at 1023 characters, and the array is then copied into the returned
    // string.
    char text[1024];
    std::snprintf(text, sizeof(text),
                  "Core v2.0_Opt-Generic - GFLSDK %s - %s (%s/%d threads/cf0x%x; %s)", decoders,
                  "FW 1.3", cpuClass, processors, status, processorName.c_str());
    return text;
}

} // namespace dorvane::runtime
