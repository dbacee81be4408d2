// SPDX-License-Identifier: GPL-3.0-or-later
#include "dorvane/core.h"
#include "loading/video_formats.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Only the extension after the last dot of the final path component counts, and case is ignored.
// "/p/clip.b.mkv" is video by "mkv", and "/p/.avi" counts as video. A bare "mkv" or ".avi", a
// trailing slash, an extension before the last one, or one on a directory does not count.
TEST(VideoNames, RecognisedByTheirLastExtension) {
    struct Case {
        const char* name;
        bool video;
    };
    const Case cases[] = {
        {"/p/holiday.JPG", false},
        {"/p/clip.AVI", true},
        {"/p/clip.Mp4", true},
        {"/p/clip.b.mkv", true},
        {"mkv", false},
        {".avi", false},
        {"/p/.avi", true},
        {"/p/archive.mkv.bak", false},
        {"/p/clip.mkv/", false},
        {"/films.avi/photo", false},
        {"/p/clip.", false},
        {"/p/x.ogv", true},
        {"/p/x.divx", true},
        {"/p/x.m2v", true},
        {"/p/x.FLV", true},
        {"/p/x.mp3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(dorvane::loading::isVideoFileName(c.name), c.video);
    }
}

TEST(FormatList, VideoRowsFollowTheDecodersLastRowFirst) {
    const int32_t total = gflGetNumberOfFormatDV();
    // The last seven rows of the list are the video formats, placed after the decoders' own
    // formats.
    const int32_t n = total - 7;
    ASSERT_GT(n, 0);
    GflFormatInformation info{};

    // The video rows run in reverse: row n is flv with index 6, and row n+6 is avi with index 0.
    ASSERT_EQ(gflGetFormatInformationByIndexDV(n, &info), 0);
    EXPECT_STREQ(info.name, "flv");
    EXPECT_EQ(info.index, 6);
    EXPECT_EQ(info.status, static_cast<uint32_t>(GFL_READ));

    ASSERT_EQ(gflGetFormatInformationByIndexDV(n + 6, &info), 0);
    EXPECT_STREQ(info.name, "avi");
    EXPECT_EQ(info.index, 0);
    EXPECT_EQ(info.numberOfExtension, 3u);
    EXPECT_STREQ(info.extension[2], "xvid");

    ASSERT_EQ(gflGetFormatInformationByIndexDV(n + 1, &info), 0);
    EXPECT_STREQ(info.name, "mkv");
    EXPECT_STREQ(info.description, "Matroska Video File");

    ASSERT_EQ(gflGetFormatInformationByIndexDV(n - 1, &info), 0);
    EXPECT_EQ(info.index, n - 1) << "the decoders' last format";

    // Any row past the end, or a negative row, gives code 6.
    EXPECT_EQ(gflGetFormatInformationByIndexDV(n + 7, &info), 6);
    EXPECT_EQ(gflGetFormatInformationByIndexDV(n + 100, &info), 6);
    EXPECT_EQ(gflGetFormatInformationByIndexDV(-1, &info), 6);
}

// Name lookup ignores case ("PSP" and "MKV" are found) and gives code 6 for an unknown name.
TEST(FormatList, NamesOfTheDefaultTypesAreKnown) {
    // The accepted-types setting names formats; every default name must exist,
    // and all but Paint Shop Pro must be readable here.
    const std::string readable[] = {"jpeg", "gif", "png",  "bmp", "tiff", "psd",
                                    "mng",  "avi", "mpeg", "wmv", "flv",  "mkv"};
    GflFormatInformation info{};
    for (const std::string& name : readable) {
        SCOPED_TRACE(name);
        ASSERT_EQ(gflGetFormatInformationByNameDV(name.c_str(), &info), 0);
        EXPECT_EQ(name, info.name);
        EXPECT_TRUE(info.status & GFL_READ);
        EXPECT_GT(info.numberOfExtension, 0u);
    }
    ASSERT_EQ(gflGetFormatInformationByNameDV("PSP", &info), 0);
    EXPECT_STREQ(info.name, "psp");
    EXPECT_EQ(info.status & GFL_READ, 0u) << "no decoder reads Paint Shop Pro files";

    EXPECT_EQ(gflGetFormatInformationByNameDV("MKV", &info), 0);
    EXPECT_STREQ(info.name, "mkv");
    EXPECT_EQ(gflGetFormatInformationByNameDV("nosuch", &info), 6);
}

// Row 0 is jpeg, and it is both readable and writable, with "jpg" as its first extension.
TEST(FormatList, JpegIsFirstAndWritable) {
    GflFormatInformation info{};
    ASSERT_EQ(gflGetFormatInformationByIndexDV(0, &info), 0);
    EXPECT_STREQ(info.name, "jpeg");
    EXPECT_EQ(info.status, static_cast<uint32_t>(GFL_READ | GFL_WRITE));
    EXPECT_STREQ(info.extension[0], "jpg");
}

TEST(ErrorTexts, EveryCodeHasAText) {
    // The codes include unassigned ones such as 255 and 12345, and each must still give a
    // non-empty text.
    for (int32_t code : {0, 1, 2, 5, 6, 7, 50, 255, 12345}) {
        ASSERT_NE(gflGetErrorString(code), nullptr);
        EXPECT_GT(std::string(gflGetErrorString(code)).size(), 0u);
    }
    EXPECT_STRNE(gflGetErrorString(1), gflGetErrorString(2));
}

} // namespace
