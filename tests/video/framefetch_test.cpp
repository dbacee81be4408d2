// SPDX-License-Identifier: GPL-3.0-or-later
// The real framefetch program, end to end: its answer on standard output,
// its exit status, and nothing else on standard output.
#include "clips.h"
#include "dorvane/core.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace dorvane::videotest {
namespace {

// The answer's code: a little-endian signed 16-bit number.
int answerCode(const std::vector<uint8_t>& out) {
    // out[0] is the low byte and out[1] the high byte, read as signed. For example, 05 00 gives 5
    // and FF FF gives -1. The caller must make sure there are two bytes.
    return static_cast<int16_t>(static_cast<uint16_t>(out[0] | (out[1] << 8)));
}

// DORVANE_FRAMEFETCH must be a path, since runProgram does not search PATH.
RunResult framefetch(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {DORVANE_FRAMEFETCH};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return runProgram(argv);
}

TEST(Framefetch, AnswersWithTheSignatureOfTheVideo) {
    static_assert(std::endian::native == std::endian::little, "records are compared as bytes");
    const struct {
        const char* clip;
        uint16_t movie;
    } cases[] = {
        {"mandelbrot.mp4", 1},
        {"mandelbrot-mpeg4.avi", 1},
        {"still.png", 0}, // any picture file is answered too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        const std::string file = clip(c.clip).string();
        // The expected record is computed in this process. That needs the library started, which
        // the global environment registered in clips.cpp does.
        MatrixData expected{};
        ASSERT_EQ(coreMatrixLoad(file.c_str(), &expected), 0);

        const RunResult run = framefetch({file});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.err, "");
        // A success answer is exactly the 2-byte code followed by one raw MatrixData record.
        ASSERT_EQ(run.out.size(), 2u + sizeof(MatrixData));
        EXPECT_EQ(answerCode(run.out), 0);
        MatrixData answered;
        // Copied out rather than cast, since the record inside the byte vector need not be
        // aligned.
        std::memcpy(&answered, run.out.data() + 2, sizeof(answered));
        EXPECT_EQ(answered.movie, c.movie);
        EXPECT_EQ(std::memcmp(&answered, &expected, sizeof(MatrixData)), 0);
    }
}

// A failure still exits with status 0. Only the code, 1 or 5 in these cases, tells the outcomes
// apart.
TEST(Framefetch, AnswersFailuresWithTheCodeAlone) {
    const struct {
        const char* clip;
        int code;
    } cases[] = {
        {"tone.mp4", 1},   {"black.mp4", 1}, {"truncated.mp4", 1}, {"truncated-faststart.mp4", 5},
        {"random.mp4", 1}, {"empty.mp4", 1}, {"fifo.mp4", 1},      {"folder.mp4", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        const RunResult run = framefetch({clip(c.clip).string()});
        EXPECT_EQ(run.status, 0);
        ASSERT_EQ(run.out.size(), 2u);
        EXPECT_EQ(answerCode(run.out), c.code);
        EXPECT_NE(run.err, ""); // the diagnostic goes to standard error
    }
    // A name in the temporary folder that no recipe ever makes, so the file does not exist.
    const RunResult missing =
        framefetch({(clip("empty.mp4").parent_path() / "nothing.avi").string()});
    EXPECT_EQ(missing.status, 0);
    ASSERT_EQ(missing.out.size(), 2u);
    EXPECT_EQ(answerCode(missing.out), 1);
}

// Zero arguments and two arguments both count as wrong usage: status 2, nothing on standard
// output, and a usage text on standard error.
TEST(Framefetch, WrongUsage) {
    for (const auto& arguments :
         {std::vector<std::string>{}, std::vector<std::string>{"a.mp4", "b.mp4"}}) {
        SCOPED_TRACE(arguments.size());
        const RunResult run = framefetch(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.out.empty());
        EXPECT_NE(run.err.find("usage"), std::string::npos) << run.err;
    }
}

} // namespace
} // namespace dorvane::videotest
