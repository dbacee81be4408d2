// SPDX-License-Identifier: GPL-3.0-or-later
// The frame grabber: opening, the seek contract, key-frame snapping, frames.
#include "clips.h"
#include "video/frame_grabber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace dorvane::videotest {
namespace {

using video::ImgGrabber;

// The grey level of the steps clip at a time in seconds: 12 x trunc(5 t).
int stepsGrey(double seconds) {
    return 12 * static_cast<int>(std::floor(5 * seconds));
}

void expectGrey(const GflBitmap& frame, int grey) {
    const GflColor c = codec::colorAt(frame, frame.width / 2, frame.height / 2);
    EXPECT_NEAR(c.red, grey, 6);
    EXPECT_NEAR(c.green, grey, 6);
    EXPECT_NEAR(c.blue, grey, 6);
}

TEST(Grabber, ReportsFrameSizeAndCodecCode) {
    const struct {
        const char* clip;
        const char* fourcc;
        int32_t width;
        int32_t height;
    } cases[] = {
        {"mandelbrot.mp4", "avc1", 240, 180},       // H.264 in MP4
        {"mandelbrot-mpeg4.avi", "FMP4", 160, 120}, // MPEG-4 part 2 in AVI
        {"mandelbrot-vp9.mkv", "movie", 320, 240},  // Matroska names no code
        {"tiles.mkv", "movie", 64, 48},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        ImgGrabber grabber;
        grabber.open(clip(c.clip).c_str());
        EXPECT_EQ(grabber.fourcc(), c.fourcc);
        EXPECT_EQ(grabber.frameSize().width, c.width);
        EXPECT_EQ(grabber.frameSize().height, c.height);
        // Freshly opened, the grabber stands at the start.
        const codec::BitmapPtr frame = grabber.grab();
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->type, GFL_RGB);
        EXPECT_EQ(frame->width, c.width);
        EXPECT_EQ(frame->height, c.height);
        EXPECT_EQ(frame->bytesPerLine, static_cast<uint32_t>(c.width) * 3);
        grabber.close();
        EXPECT_EQ(grabber.frameSize().width, 0);
        EXPECT_FALSE(grabber.grab());
    }
}

TEST(Grabber, SoundWithoutPicturesIsNotConnected) {
    // A cover picture is no video.
    for (const char* name : {"tone.mp4", "tone-cover.mp3"}) {
        SCOPED_TRACE(name);
        ImgGrabber grabber;
        try {
            grabber.open(clip(name).c_str());
            ADD_FAILURE() << "opened";
        } catch (const ImgGrabber::Exception& e) {
            EXPECT_STREQ(e.what(), "Not connected!");
        }
    }
}

TEST(Grabber, UnreadableFilesFailWithFFmpegsText) {
    for (const char* name :
         {"random.mp4", "empty.mp4", "truncated.mp4", "fifo.mp4", "folder.mp4", "missing.mp4"}) {
        SCOPED_TRACE(name);
        const std::string file = std::string(name) == "missing.mp4"
                                     ? (clip("empty.mp4").parent_path() / name).string()
                                     : clip(name).string();
        ImgGrabber grabber;
        try {
            grabber.open(file.c_str());
            ADD_FAILURE() << "opened";
        } catch (const ImgGrabber::Exception& e) {
            EXPECT_STRNE(e.what(), "");
            EXPECT_STRNE(e.what(), "Not connected!");
        }
    }
}

TEST(Grabber, SeeksOnlyWithinTheDuration) {
    const struct {
        double fraction;
        bool accepted;
    } cases[] = {
        {-0.01, false}, {0.0, true}, {0.5, true}, {1.0, true}, {1.01, false}, {NAN, false},
    };
    ImgGrabber grabber;
    EXPECT_FALSE(grabber.seek(0.5)) << "nothing open";
    grabber.open(clip("steps.mp4").c_str());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fraction);
        EXPECT_EQ(grabber.seek(c.fraction), c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(grabber.grab());
        }
    }
}

// The steps clip has key frames at 0, 1, 2 and 3 s only, and its grey changes
// every 0.2 s: a frame's grey tells whether the seek went back to the key
// frame at or before the position (fraction x 4 s).
TEST(Grabber, SeekSnapsToTheKeyFrameAtOrBefore) {
    ImgGrabber grabber;
    grabber.open(clip("steps.mp4").c_str());
    for (const double fraction : {0.0, 0.1, 0.3, 0.45, 0.6, 0.99, 1.0, 0.2}) {
        SCOPED_TRACE(fraction);
        ASSERT_TRUE(grabber.seek(fraction));
        const codec::BitmapPtr frame = grabber.grab();
        ASSERT_TRUE(frame);
        // fraction x (duration - 1 tick) lies in second floor(fraction x 4),
        // except at 1.0, which is just short of 4 s.
        const double keySecond = fraction == 1.0 ? 3.0 : std::floor(fraction * 4.0);
        expectGrey(*frame, stepsGrey(keySecond));
    }
}

TEST(Grabber, RepeatedGrabsAtOnePositionGiveTheSameFrame) {
    ImgGrabber grabber;
    grabber.open(clip("mandelbrot.mp4").c_str());
    ASSERT_TRUE(grabber.seek(0.6));
    const codec::BitmapPtr first = grabber.grab();
    const codec::BitmapPtr second = grabber.grab();
    ASSERT_TRUE(first && second);
    ASSERT_EQ(first->bytesPerLine * first->height, second->bytesPerLine * second->height);
    EXPECT_EQ(std::memcmp(first->data, second->data, first->bytesPerLine * first->height), 0);
}

TEST(Grabber, GrabbersOnSeveralThreadsDecodeAlike) {
    const std::string file = clip("mandelbrot.mp4").string();
    constexpr int kThreads = 4;
    std::vector<codec::BitmapPtr> frames(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            try {
                ImgGrabber grabber;
                grabber.open(file.c_str());
                if (grabber.seek(0.57)) {
                    frames[i] = grabber.grab();
                }
            } catch (const ImgGrabber::Exception&) {
                // reported below as a missing frame
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    for (int i = 0; i < kThreads; ++i) {
        ASSERT_TRUE(frames[i]) << i;
        EXPECT_EQ(std::memcmp(frames[0]->data, frames[i]->data,
                              frames[0]->bytesPerLine * frames[0]->height),
                  0)
            << i;
    }
}

} // namespace
} // namespace dorvane::videotest
