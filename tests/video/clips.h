// SPDX-License-Identifier: GPL-3.0-or-later
// Video clips made on the spot with the ffmpeg program, and a way to run a
// program and collect what it writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace dorvane::videotest {

// The clip of the given name, made on first use: in the build tree's clip
// cache (shared by the test processes), or for the odd files (empty, pipe,
// folder) in this process's temporary folder. Throws std::runtime_error when
// ffmpeg fails. Names and what they hold:
//   mandelbrot.mp4            H.264, 240 x 180, 10 fps, 4 s, a key frame a second
//   mandelbrot-mpeg4.avi      the same re-encoded: MPEG-4 part 2, 160 x 120, 100 kbit/s
//   mandelbrot-vp9.mkv        the same re-encoded: VP9, 320 x 240, 150 kbit/s
//   testsrc2.mp4, smptebars.mkv   other content, 240 x 180, 4 s
//   steps.mp4                 H.264 with B-frames, 64 x 48, 25 fps, 4 s; grey level
//                             12 x trunc(5 t) (a new level every 0.2 s); a key
//                             frame every second and nowhere else
//   tiles.avi, tiles.mkv      64 x 48, 4 s, a new colour every 0.5 s: white, red,
//                             black, lime, blue, black, yellow, black; every frame
//                             a key frame (MPEG-4 part 2 in AVI, VP8 in Matroska)
//   black.mp4, red.mkv        a single colour throughout (H.264)
//   tone.mp4                  sound only
//   tone-cover.mp3            sound with a cover picture
//   still.png                 a picture
//   truncated.mp4             the first third of mandelbrot.mp4 (index at the end)
//   truncated-faststart.mp4   the first third of mandelbrot.mp4 with its index in front
//   random.mp4, empty.mp4     64 KiB of noise; nothing
//   fifo.mp4, folder.mp4      a named pipe; a directory
std::filesystem::path clip(const std::string& name);

struct RunResult {
    int status = -1; // exit status, or -1 when the program did not exit normally
    std::vector<uint8_t> out;
    std::string err;
};

// Runs argv[0] with the arguments, standard input from /dev/null.
RunResult runProgram(const std::vector<std::string>& argv);

} // namespace dorvane::videotest
