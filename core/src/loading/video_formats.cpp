// SPDX-License-Identifier: GPL-3.0-or-later
#include "loading/video_formats.h"

#include "codec/formats.h"

#include <array>
#include <cstring>
#include <strings.h>

namespace dorvane::loading {
namespace {

struct VideoRow {
    const char* name;
    const char* description;
    // Lists shorter than five leave the remaining entries null, and the scans skip them.
    std::array<const char*, 5> extensions; // null-terminated early
};

// A row's position is the format index that videoFormat returns and videoFormatByName finds.
constexpr std::array<VideoRow, kVideoFormatCount> kRows{{
    {"avi", "Audio/Video File", {"avi", "divx", "xvid"}},
    {"mpeg", "MPEG Video", {"mpg", "mpe", "mpeg", "m2v", "mp4"}},
    {"wmv", "Windows Media File", {"wmv", "asf"}},
    {"mov", "Quicktime Movie", {"mov"}},
    {"ogg", "OGG Media", {"ogm", "ogv", "ogg"}},
    {"mkv", "Matroska Video File", {"mkv"}},
    {"flv", "Flash Video File", {"flv"}},
}};

} // namespace

GflFormatInformation videoFormat(int32_t row) {
    // at() throws std::out_of_range for a row outside 0 to 6 instead of reading past the table.
    const VideoRow& v = kRows.at(static_cast<size_t>(row));
    return codec::describeFormat(row, v.name, v.description, v.extensions, GFL_READ);
}

int32_t videoFormatByName(const char* name) {
    // A null name skips the loop and gives -1.
    for (int32_t i = 0; name != nullptr && i < kVideoFormatCount; ++i) {
        if (strcasecmp(kRows[i].name, name) == 0) {
            return i;
        }
    }
    return -1;
}

bool isVideoFileName(const char* fileName) {
    if (fileName == nullptr) {
        return false;
    }
    // Scan back for the last dot, across separators too; position 0 does not count.
    const char* dot = std::strrchr(fileName, '.');
    // The last dot may lie in a directory part: for "dir.avi/clip" the text "avi/clip" matches no
    // extension. For "clip." the text after the dot is empty and matches none either.
    if (dot == nullptr || dot == fileName) {
        return false;
    }
    const char* ext = dot + 1;
    for (const VideoRow& row : kRows) {
        for (const char* known : row.extensions) {
            if (known != nullptr && strcasecmp(known, ext) == 0) {
                return true;
            }
        }
    }
    return false;
}

} // namespace dorvane::loading
