// SPDX-License-Identifier: GPL-3.0-or-later
// One opened video: seek to a fraction of its duration and take the decoded
// frame there as 24-bit RGB. Built on libavformat, libavcodec and libswscale.
//
// Threads: a grabber belongs to the thread that uses it; any number of
// grabbers may work at once on different threads (they share nothing but
// FFmpeg's process-wide log level).
#pragma once

#include "codec/picture.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace dorvane::video {

class ImgGrabber {
public:
    // Why a video cannot be opened: "Not connected!" when the file holds no
    // decodable video stream, otherwise FFmpeg's text for the error.
    class Exception : public std::runtime_error {
    public:
        using std::runtime_error::runtime_error;
    };

    struct FrameSize {
        int32_t width = 0;
        int32_t height = 0;
    };

    // A decoding step (opening, one seek, one grab) that takes longer than
    // this is abandoned.
    static constexpr std::chrono::milliseconds kStepTimeout{5000};

    ImgGrabber();
    ~ImgGrabber();
    ImgGrabber(const ImgGrabber&) = delete;
    ImgGrabber& operator=(const ImgGrabber&) = delete;

    // Opens a regular file and positions at its start. Throws Exception;
    // a grabber that was open is closed first.
    void open(const char* fileName);

    // Positions at trunc(fraction x last) of the video stream, last being the
    // duration less one tick, snapped to the key frame at or before it. False
    // for a fraction outside 0 ... 1, when nothing is open, or when the
    // container refuses the seek.
    bool seek(double fraction);

    // The first frame decoded at the current position, tightly packed RGB
    // (GFL_RGB, top-left origin, padding 1); the caller owns it. Repeated
    // calls at one position return the same frame. Null when no frame could
    // be decoded within kStepTimeout; throws CodecError(5) when memory runs
    // out.
    codec::BitmapPtr grab();

    // Releases the video; safe to call at any time.
    void close();

    // The video stream's frame size; zero while nothing is open.
    FrameSize frameSize() const;

    // The four-character code of the video codec as the container names it,
    // or "movie" when there is none or it does not begin with a letter or a
    // digit.
    const std::string& fourcc() const { return fourcc_; }

private:
    struct Media;
    class Step;

    bool decodeFrame();
    static int interrupted(void* self);

    std::unique_ptr<Media> media_;
    std::string fourcc_ = "movie";
    bool captured_ = false;
    // Read by FFmpeg's interrupt callback on the calling thread.
    std::chrono::steady_clock::time_point deadline_ = std::chrono::steady_clock::time_point::max();
};

} // namespace dorvane::video
