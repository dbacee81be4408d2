// SPDX-License-Identifier: GPL-3.0-or-later
#include "codec/errors.h"
#include "dorvane/core.h"
#include "loading/picture_file.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

namespace dorvane::test {
namespace {

// Constructs a PictureFile only to learn the outcome: 0 if the constructor returns, otherwise the
// code carried by the CodecError it throws.
int32_t openCode(const std::filesystem::path& file) {
    try {
        loading::PictureFile opened(file.c_str());
        return 0;
    } catch (const codec::CodecError& e) {
        return e.code();
    }
}

TEST(PictureFile, SmallFilesAreReadWholeAndOthersStreamed) {
    TempDir dir;
    struct Case {
        size_t size;
        bool inMemory;
    };
    // The boundary is 3 MiB (3 × 1024 × 1024 = 3145728): one byte less is read whole, exactly that
    // size is streamed, and an empty file is not held in memory.
    const Case cases[] = {{0, false}, {1, true}, {3145727, true}, {3145728, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const auto file = dir / ("f" + std::to_string(c.size));
        writeBytes(file, std::vector<uint8_t>(c.size, 0x42));
        loading::PictureFile opened(file.c_str());
        EXPECT_EQ(opened.inMemory(), c.inMemory);
        EXPECT_EQ(opened.size(), static_cast<int64_t>(c.size));
    }
}

TEST(PictureFile, WhatCannotBeOpenedGivesCode1) {
    TempDir dir;
    const auto fifo = dir / "pipe.jpg";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(openCode(dir / "missing.jpg"), 1);
    EXPECT_EQ(openCode(dir.path()), 1) << "a folder";
    // Opening a FIFO for reading would wait for a writer, so it has to be refused with code 1
    // before that happens.
    EXPECT_EQ(openCode(fifo), 1) << "a FIFO must neither hang nor be read";
}

TEST(PictureFile, EmptyFileFailsInTheDecoder) {
    TempDir dir;
    const auto empty = dir / "empty.jpg";
    writeBytes(empty, {});
    MatrixData record;
    std::memset(&record, 0x77, sizeof(record));
    const int32_t code = coreMatrixLoad(empty.c_str(), &record);
    EXPECT_NE(code, 0);
    // Code 1 means the file could not be opened; an empty file opens, so it must fail later with
    // some other code.
    EXPECT_NE(code, 1) << "the file itself opens; decoding fails";
}

TEST(MatrixLoad, MissingFileGives1AndLeavesTheRecord) {
    MatrixData record;
    // The 0x77 fill lets memcmp show that a failed load writes nothing into the record.
    std::memset(&record, 0x77, sizeof(record));
    MatrixData before = record;
    EXPECT_EQ(coreMatrixLoad("/nonexistent/dorvane/picture.jpg", &record), 1);
    EXPECT_EQ(std::memcmp(&record, &before, sizeof(record)), 0);
    // An empty path and a null path both give 50, which keeps them apart from a missing file's 1.
    EXPECT_EQ(coreMatrixLoad("", &record), 50);
    EXPECT_EQ(coreMatrixLoad(nullptr, &record), 50);
    EXPECT_EQ(std::memcmp(&record, &before, sizeof(record)), 0);
}

} // namespace
} // namespace dorvane::test
