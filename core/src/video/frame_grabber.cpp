// SPDX-License-Identifier: GPL-3.0-or-later
#include "video/frame_grabber.h"

#include "codec/errors.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <sys/stat.h>

namespace dorvane::video {
namespace {

using Clock = std::chrono::steady_clock;

struct FormatClose {
    void operator()(AVFormatContext* c) const noexcept { avformat_close_input(&c); }
};
struct CodecFree {
    void operator()(AVCodecContext* c) const noexcept { avcodec_free_context(&c); }
};
struct PacketFree {
    void operator()(AVPacket* p) const noexcept { av_packet_free(&p); }
};
struct FrameFree {
    void operator()(AVFrame* f) const noexcept { av_frame_free(&f); }
};
struct ScaleFree {
    void operator()(SwsContext* s) const noexcept { sws_freeContext(s); }
};
struct Options {
    AVDictionary* dictionary = nullptr;
    Options() = default;
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;
    ~Options() { av_dict_free(&dictionary); }
};

using FormatPtr = std::unique_ptr<AVFormatContext, FormatClose>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using ScalePtr = std::unique_ptr<SwsContext, ScaleFree>;

constexpr const char* kNotConnected = "Not connected!";

std::string errorText(int error) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (av_strerror(error, text, sizeof(text)) != 0 && text[0] == '\0') {
        std::snprintf(text, sizeof(text), "Unknown Error: 0x%2x", static_cast<unsigned>(error));
    }
    return text;
}

// Broken files are reported through result codes; FFmpeg's own complaints
// about them would only clutter standard error (and must never reach the
// standard output of the media loader program).
void quietenFFmpeg() {
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

bool isLetterOrDigit(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

std::string fourccOf(uint32_t tag) {
    const char text[5] = {static_cast<char>(tag & 0xff), static_cast<char>((tag >> 8) & 0xff),
                          static_cast<char>((tag >> 16) & 0xff),
                          static_cast<char>((tag >> 24) & 0xff), '\0'};
    if (!isLetterOrDigit(text[0])) {
        return "movie";
    }
    return text;
}

// A stream whose pictures can be decoded: not a cover picture of an audio
// file, with a known, sane size and a decoder.
bool usableVideo(const AVStream& stream) {
    const AVCodecParameters& par = *stream.codecpar;
    return par.codec_type == AVMEDIA_TYPE_VIDEO &&
           (stream.disposition & (AV_DISPOSITION_ATTACHED_PIC | AV_DISPOSITION_TIMED_THUMBNAILS)) ==
               0 &&
           av_image_check_size(static_cast<unsigned>(par.width), static_cast<unsigned>(par.height),
                               0, nullptr) == 0 &&
           avcodec_find_decoder(par.codec_id) != nullptr;
}

// The default video stream, else the first usable one; -1 when there is none.
int pickVideoStream(const AVFormatContext& format) {
    int first = -1;
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        const AVStream& stream = *format.streams[i];
        if (!usableVideo(stream)) {
            continue;
        }
        if (stream.disposition & AV_DISPOSITION_DEFAULT) {
            return static_cast<int>(i);
        }
        if (first < 0) {
            first = static_cast<int>(i);
        }
    }
    return first;
}

bool isFullRange(const AVFrame& frame) {
    switch (frame.format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ440P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ411P:
        return true;
    default:
        return frame.color_range == AVCOL_RANGE_JPEG;
    }
}

} // namespace

// Arms the grabber's deadline for one step and disarms it when the step ends,
// however it ends.
class ImgGrabber::Step {
public:
    explicit Step(ImgGrabber& grabber) : grabber_(grabber) {
        grabber_.deadline_ = Clock::now() + kStepTimeout;
    }
    ~Step() { grabber_.deadline_ = Clock::time_point::max(); }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;
    bool expired() const { return Clock::now() > grabber_.deadline_; }

private:
    ImgGrabber& grabber_;
};

struct ImgGrabber::Media {
    FormatPtr format;
    CodecPtr codec;
    PacketPtr packet;
    FramePtr frame; // the frame decoded at the current position, if any
    FramePtr rgb;
    ScalePtr scale;
    int stream = -1;
    int64_t start = 0; // in the stream's time base
    int64_t last = 0;  // duration less one tick, in the stream's time base
    // Whether a key frame packet holds a whole picture; interlaced video may
    // carry its two fields in two packets.
    bool keyFrameShortcut = true;
};

ImgGrabber::ImgGrabber() = default;

ImgGrabber::~ImgGrabber() {
    close();
}

int ImgGrabber::interrupted(void* self) {
    return Clock::now() > static_cast<const ImgGrabber*>(self)->deadline_ ? 1 : 0;
}

void ImgGrabber::open(const char* fileName) {
    close();
    quietenFFmpeg();
    if (fileName == nullptr || *fileName == '\0') {
        throw Exception(errorText(AVERROR(EINVAL)));
    }
    // A pipe or a device under a video's name would block the reader forever.
    struct stat info {};
    if (::stat(fileName, &info) != 0) {
        throw Exception(errorText(AVERROR(errno)));
    }
    if (!S_ISREG(info.st_mode)) {
        throw Exception(errorText(AVERROR(EINVAL)));
    }

    const Step step(*this);
    auto media = std::make_unique<Media>();
    AVFormatContext* raw = avformat_alloc_context();
    if (raw == nullptr) {
        throw Exception(errorText(AVERROR(ENOMEM)));
    }
    raw->interrupt_callback = AVIOInterruptCB{&ImgGrabber::interrupted, this};
    // Only local files: the "file:" prefix keeps a colon in the name from
    // reading as a protocol, and the white list keeps a playlist inside a
    // file from reaching out to the network.
    Options options;
    av_dict_set(&options.dictionary, "protocol_whitelist", "file", 0);
    const std::string url = std::string("file:") + fileName;
    int error = avformat_open_input(&raw, url.c_str(), nullptr, &options.dictionary);
    if (error < 0) { // the context is freed already
        throw Exception(errorText(error));
    }
    media->format.reset(raw);
    AVFormatContext& format = *media->format;
    error = avformat_find_stream_info(&format, nullptr);
    if (error < 0) {
        throw Exception(errorText(error));
    }

    media->stream = pickVideoStream(format);
    if (media->stream < 0) {
        throw Exception(kNotConnected);
    }
    for (unsigned i = 0; i < format.nb_streams; ++i) {
        format.streams[i]->discard =
            static_cast<int>(i) == media->stream ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    const AVStream& stream = *format.streams[media->stream];
    const AVCodec* decoder = avcodec_find_decoder(stream.codecpar->codec_id);
    media->codec.reset(avcodec_alloc_context3(decoder));
    media->packet.reset(av_packet_alloc());
    media->frame.reset(av_frame_alloc());
    media->rgb.reset(av_frame_alloc());
    if (!media->codec || !media->packet || !media->frame || !media->rgb) {
        throw Exception(errorText(AVERROR(ENOMEM)));
    }
    error = avcodec_parameters_to_context(media->codec.get(), stream.codecpar);
    if (error < 0) {
        throw Exception(errorText(error));
    }
    media->codec->pkt_timebase = stream.time_base;
    // A frame larger than any picture the library holds is refused before
    // the decoder allocates it.
    media->codec->max_pixels = codec::kMaxPixels;
    // One frame is wanted per position: frame threads would decode several
    // ahead of it, slice threads share the work on the one that is wanted.
    media->codec->thread_type = FF_THREAD_SLICE;
    media->codec->thread_count = 0;
    error = avcodec_open2(media->codec.get(), decoder, nullptr);
    if (error < 0) {
        throw Exception(errorText(error));
    }

    int64_t duration = stream.duration;
    if (duration == AV_NOPTS_VALUE || duration <= 0) {
        duration = format.duration != AV_NOPTS_VALUE && format.duration > 0
                       ? av_rescale_q(format.duration, AV_TIME_BASE_Q, stream.time_base)
                       : 0;
    }
    media->last = duration > 0 ? duration - 1 : 0;
    if (stream.start_time != AV_NOPTS_VALUE) {
        media->start = stream.start_time;
    } else if (format.start_time != AV_NOPTS_VALUE) {
        media->start = av_rescale_q(format.start_time, AV_TIME_BASE_Q, stream.time_base);
    }

    const AVFieldOrder fields = stream.codecpar->field_order;
    media->keyFrameShortcut = fields == AV_FIELD_UNKNOWN || fields == AV_FIELD_PROGRESSIVE;

    fourcc_ = fourccOf(stream.codecpar->codec_tag);
    captured_ = false;
    // Freshly opened, the demuxer stands at the start: that is position 0.
    media_ = std::move(media);
}

bool ImgGrabber::seek(double fraction) {
    if (!media_ || !(fraction >= 0.0 && fraction <= 1.0)) {
        return false;
    }
    Media& m = *media_;
    const auto offset = static_cast<int64_t>(std::trunc(fraction * static_cast<double>(m.last)));
    const int64_t target = m.start + offset;
    int error = 0;
    {
        const Step step(*this);
        error = av_seek_frame(m.format.get(), m.stream, target, AVSEEK_FLAG_BACKWARD);
        if (error < 0) {
            // Some containers know no key frame at or before the target (the
            // first one lies after the stream's start time): take the nearest.
            error = avformat_seek_file(m.format.get(), m.stream, INT64_MIN, target, INT64_MAX, 0);
        }
    }
    avcodec_flush_buffers(m.codec.get());
    av_frame_unref(m.frame.get());
    captured_ = false;
    return error >= 0;
}

// Feeds packets of the video stream to the decoder until the first frame
// comes out, draining the decoder at the end of the file.
//
// A key frame needs no later packet to be decoded, but a decoder that reorders
// frames holds it back until several more have been fed and decoded. So once
// a key frame is in, the decoder is drained at once: the key frame itself
// comes out, and the frames after it are never decoded. Should the key frame
// give no picture on its own, the decoder starts over with the packets that
// follow, the long way.
bool ImgGrabber::decodeFrame() {
    Media& m = *media_;
    AVCodecContext* codec = m.codec.get();
    AVFrame* frame = m.frame.get();
    AVPacket* packet = m.packet.get();
    const Step step(*this);
    bool shortcut = m.keyFrameShortcut;
    bool draining = false;
    bool atEnd = false;
    while (!step.expired()) {
        const int received = avcodec_receive_frame(codec, frame);
        if (received == 0) {
            return true;
        }
        if (received == AVERROR_EOF && draining && !atEnd) {
            avcodec_flush_buffers(codec);
            draining = false;
            shortcut = false;
            continue;
        }
        if (received != AVERROR(EAGAIN) || draining) {
            break;
        }
        const int read = av_read_frame(m.format.get(), packet);
        if (read == AVERROR_EXIT) {
            break; // the deadline passed inside the demuxer
        }
        if (read < 0) {
            atEnd = true;
            draining = true;
            avcodec_send_packet(codec, nullptr);
            continue;
        }
        if (packet->stream_index == m.stream) {
            // A damaged packet is skipped; the decoder goes on with the next.
            const int sent = avcodec_send_packet(codec, packet);
            if (sent >= 0 && shortcut && (packet->flags & AV_PKT_FLAG_KEY) != 0) {
                draining = true;
                avcodec_send_packet(codec, nullptr);
            }
        }
        av_packet_unref(packet);
    }
    av_frame_unref(frame);
    return false;
}

codec::BitmapPtr ImgGrabber::grab() {
    if (!media_) {
        return nullptr;
    }
    Media& m = *media_;
    if (!captured_) {
        captured_ = true;
        decodeFrame();
    }
    const AVFrame& frame = *m.frame;
    if (frame.buf[0] == nullptr || frame.width <= 0 || frame.height <= 0 ||
        int64_t{frame.width} * frame.height > codec::kMaxPixels) {
        return nullptr;
    }

    const auto source = static_cast<AVPixelFormat>(frame.format);
    m.scale.reset(sws_getCachedContext(m.scale.release(), frame.width, frame.height, source,
                                       frame.width, frame.height, AV_PIX_FMT_RGB24, SWS_BICUBIC,
                                       nullptr, nullptr, nullptr));
    if (!m.scale) {
        return nullptr;
    }
    // The frame's own colour matrix and range; untagged video is taken as
    // BT.601 in studio range, as decoders deliver it.
    const int space = frame.colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : frame.colorspace;
    sws_setColorspaceDetails(m.scale.get(), sws_getCoefficients(space), isFullRange(frame) ? 1 : 0,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);

    // swscale may write whole vectors past the end of a row, so it converts
    // into FFmpeg's own padded buffer; the rows are then copied out.
    AVFrame& rgb = *m.rgb;
    if (rgb.width != frame.width || rgb.height != frame.height) {
        av_frame_unref(&rgb);
        rgb.format = AV_PIX_FMT_RGB24;
        rgb.width = frame.width;
        rgb.height = frame.height;
        if (av_frame_get_buffer(&rgb, 0) < 0) {
            av_frame_unref(&rgb);
            throw codec::CodecError(GFL_ERROR_NO_MEMORY);
        }
    }
    if (sws_scale(m.scale.get(), frame.data, frame.linesize, 0, frame.height, rgb.data,
                  rgb.linesize) != frame.height) {
        return nullptr;
    }
    codec::BitmapPtr bitmap = codec::allocBitmap(GFL_RGB, frame.width, frame.height, 1);
    const size_t rowBytes = static_cast<size_t>(frame.width) * 3;
    for (int y = 0; y < frame.height; ++y) {
        std::memcpy(bitmap->data + static_cast<size_t>(y) * bitmap->bytesPerLine,
                    rgb.data[0] + static_cast<ptrdiff_t>(y) * rgb.linesize[0], rowBytes);
    }
    return bitmap;
}

void ImgGrabber::close() {
    media_.reset();
    fourcc_ = "movie";
    captured_ = false;
    deadline_ = Clock::time_point::max();
}

ImgGrabber::FrameSize ImgGrabber::frameSize() const {
    if (!media_) {
        return {};
    }
    const AVCodecParameters& par = *media_->format->streams[media_->stream]->codecpar;
    return {par.width, par.height};
}

} // namespace dorvane::video
