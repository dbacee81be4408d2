// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a picture file for decoding: small files are read in one piece,
// larger (and empty) ones are decoded straight from the open file.
#pragma once

#include "codec/decoder.h"

#include <cstdint>
#include <vector>

namespace dorvane::loading {

// Files below this size are read into memory with one read.
constexpr int64_t kReadWholeBelow = 3145728;

class PictureFile {
public:
    // Opens the file read-only. Throws CodecError 1 when it cannot be opened,
    // is not a regular file, or a small file cannot be read completely.
    explicit PictureFile(const char* fileName);
    ~PictureFile();
    PictureFile(const PictureFile&) = delete;
    PictureFile& operator=(const PictureFile&) = delete;

    bool inMemory() const { return fd_ < 0; }
    int64_t size() const { return size_; }
    // The input for the decoder; stream inputs need the callbacks below.
    codec::Input input();
    // Stream callbacks on this file's descriptor.
    void addCallbacks(GflLoadParams& params) const;

private:
    int fd_ = -1;
    int64_t size_ = 0;
    std::vector<uint8_t> bytes_;
};

} // namespace dorvane::loading
