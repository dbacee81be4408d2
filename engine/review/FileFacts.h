// SPDX-License-Identifier: GPL-3.0-or-later
// The facts of one file in the compare window, their comparison colours and
// the `identical` rule. Pure functions apart from the two readers.
#pragma once

#include <QString>

#include <cstdint>

struct GflFileInformation;

namespace Reviewing {

// Where the checksum of a file stands.
enum class HashState : std::int32_t { Pending = 0, Done = 1, Failed = 2 };

struct FileFacts {
    QString path; // full path
    std::uint64_t fileSize = 0;
    QString typeText;       // format name reported by the image library
    std::int32_t width = 0; // pixels, as reported by the image library
    std::int32_t height = 0;
    QString hashText; // CRC-32, 8 upper-case hex digits; empty unless hashState is Done
    HashState hashState = HashState::Pending;
    std::int64_t modified = 0; // last write, file time (100 ns since 1601-01-01 UTC)

    std::int64_t pixelCount() const noexcept {
        return static_cast<std::int64_t>(width) * static_cast<std::int64_t>(height);
    }
};

// Fills path, fileSize and modified from the file system. False (facts
// unchanged) when the file cannot be examined.
bool readAttributes(const QString& path, FileFacts& facts);

// Takes width, height and typeText from what the core library reported for
// the file (for instance while loading its thumbnail).
void takeInformation(const GflFileInformation& info, FileFacts& facts);

// Reads width, height and typeText through the core library (a thumbnail in a
// tiny box; a video starts a frame reader, so call it off the main thread).
// False (facts unchanged) when the library cannot read the file.
bool readImageInformation(const QString& path, FileFacts& facts);

// How one fact of a side is coloured.
enum class FactColour : std::int32_t {
    Normal = 0, // the window's text colour
    Equal = 1,  // red: both sides the same
    Larger = 2, // green: the larger, the one with more pixels, or the newer side
};

struct Rgb {
    std::uint8_t red;
    std::uint8_t green;
    std::uint8_t blue;
};
inline constexpr Rgb EqualRgb{255, 0, 0};
inline constexpr Rgb LargerRgb{0, 128, 0};

struct SideColours {
    FactColour first = FactColour::Normal;
    FactColour candidate = FactColour::Normal;
};

struct FactColours {
    SideColours fileSize;
    SideColours dimensions; // by pixel count
    SideColours type;       // case-insensitive; never green
    SideColours hash;       // case-insensitive; never green; normal while a hash is unknown
    SideColours modified;
};

FactColours compareFacts(const FileFacts& first, const FileFacts& candidate);

enum class Identity : std::int32_t {
    Different = 0,
    Identical = 1,
    Pending = 2, // all but the checksum agree and a checksum is not known yet
};

// Size, pixel count, type (case-insensitive) and CRC-32 equal; the time does
// not matter. A checksum that failed never counts as equal, so two unreadable
// files are not taken for copies.
Identity identity(const FileFacts& first, const FileFacts& candidate);

} // namespace Reviewing
