// SPDX-License-Identifier: GPL-3.0-or-later
#include "clips.h"

#include "dorvane/core.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Passed to posix_spawn in runProgram, so each child program gets the test process's whole
// environment.
extern char** environ;

namespace dorvane::videotest {
namespace {

namespace fs = std::filesystem;

// Every video test runs with the library started, as the program runs it.
class CoreEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_EQ(coreInit(), 0); }
    void TearDown() override { coreUninit(); }
};
// Registered during static initialisation, before any test runs. Google Test takes ownership of
// the environment, so the pointer is kept only to make the call.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new CoreEnvironment);

// A fresh temporary folder for the object's life. Its contents are removed with it, and errors are
// ignored so that the destructor cannot throw. clip keeps one as a function-level static, so it
// lasts until the process exits.
class Folder {
public:
    Folder() {
        const char* base = std::getenv("TMPDIR");
        // TMPDIR is used when it is set and not empty, else /tmp. mkdtemp replaces the trailing
        // XXXXXX in place, which is why it gets the string's writable buffer.
        std::string pattern =
            std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/dorvane-video-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        path_ = pattern;
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// ffmpeg runs with errors-only logging, never reads standard input, and overwrites the output
// without asking. The output path always comes last. A nonzero status throws, carrying what ffmpeg
// wrote to standard error.
void ffmpeg(const std::vector<std::string>& arguments, const fs::path& out) {
    std::vector<std::string> argv = {DORVANE_FFMPEG, "-v", "error", "-nostdin", "-y"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    argv.push_back(out.string());
    const RunResult run = runProgram(argv);
    if (run.status != 0) {
        throw std::runtime_error("ffmpeg could not make " + out.filename().string() + ": " +
                                 run.err);
    }
}

// The stream is checked once after the write, so an open failure also throws. An empty vector
// gives an empty file, as empty.mp4 needs.
void writeBytes(const fs::path& file, const std::vector<char>& bytes) {
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

// Reads the whole source and keeps the first size / 3 bytes, using integer division. For example,
// 1000 bytes keep 333.
void firstThirdOf(const fs::path& source, const fs::path& out) {
    std::ifstream in(source, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes.resize(bytes.size() / 3);
    writeBytes(out, bytes);
}

// Eight half-second colours; the mosaic's frames (20, 40, 60, 80 % of 4 s)
// fall in red, lime, blue and yellow.
std::string colourSteps(int rate) {
    // Each colour lasts 0.5 s, so 8 of them make 4 s. A time t falls in colour floor(t / 0.5). For
    // example, 0.8 s gives 1 (red), 1.6 s gives 3 (lime), 2.4 s gives 4 (blue) and 3.2 s gives 6
    // (yellow).
    const char* colours[] = {"white", "red", "black", "lime", "blue", "black", "yellow", "black"};
    std::string graph;
    std::string inputs;
    for (int i = 0; i < 8; ++i) {
        // Each source is labelled [c0] to [c7]. The labels are then listed in order for concat,
        // whose output [v] the recipes map. For rate 25, the first source reads
        // color=c=white:s=64x48:r=25:d=0.5[c0];.
        graph += "color=c=" + std::string(colours[i]) + ":s=64x48:r=" + std::to_string(rate) +
                 ":d=0.5[c" + std::to_string(i) + "];";
        inputs += "[c" + std::to_string(i) + "]";
    }
    return graph + inputs + "concat=n=8:v=1:a=0[v]";
}

// How a clip is made. The key names everything its content depends on; a
// clip with a key is kept in the build tree's clip cache under a name that
// carries the key's hash, so later test processes reuse it and a changed
// recipe makes a new file. A clip without a key is made afresh per process.
struct Plan {
    std::string key;
    std::function<void(const fs::path& out)> make;
};

// The key is "ffmpeg" followed by every argument, joined by spaces. A source clip appears in the
// arguments as its cached path, which carries the source's own key hash. So a changed source
// recipe also changes the key of every clip made from it. The arguments are captured by value, so
// make can run after this call returns.
Plan encode(std::vector<std::string> arguments) {
    std::string key = "ffmpeg";
    for (const std::string& a : arguments) {
        key += ' ' + a;
    }
    return Plan{key, [arguments](const fs::path& out) { ffmpeg(arguments, out); }};
}

// The source clip is resolved, and made if needed, when the plan is built. The key uses the
// source's file name, which carries its hash.
Plan firstThird(const std::string& source) {
    const fs::path from = clip(source);
    return Plan{"first third of " + from.filename().string(),
                [from](const fs::path& out) { firstThirdOf(from, out); }};
}

// Built once, on first use. Each entry is a function returning a Plan, so a recipe's clip calls
// for its sources run only when that clip is asked for, not when the table is built.
const std::map<std::string, std::function<Plan()>>& recipes() {
    static const std::map<std::string, std::function<Plan()>> table = {
        {"mandelbrot.mp4",
         [] {
             return encode({"-f", "lavfi", "-i", "mandelbrot=size=240x180:rate=10", "-t", "4",
                            "-c:v", "libx264", "-g", "10", "-pix_fmt", "yuv420p"});
         }},
        {"mandelbrot-mpeg4.avi",
         [] {
             return encode({"-i", clip("mandelbrot.mp4").string(), "-vf", "scale=160:120", "-c:v",
                            "mpeg4", "-b:v", "100k", "-g", "12"});
         }},
        {"mandelbrot-vp9.mkv",
         [] {
             return encode({"-i", clip("mandelbrot.mp4").string(), "-vf", "scale=320:240", "-c:v",
                            "libvpx-vp9", "-deadline", "realtime", "-cpu-used", "8", "-b:v",
                            "150k"});
         }},
        {"mandelbrot-faststart.mp4",
         [] {
             return encode(
                 {"-i", clip("mandelbrot.mp4").string(), "-c", "copy", "-movflags", "+faststart"});
         }},
        {"testsrc2.mp4",
         [] {
             return encode({"-f", "lavfi", "-i", "testsrc2=size=240x180:rate=10:duration=4", "-c:v",
                            "libx264", "-g", "10", "-pix_fmt", "yuv420p"});
         }},
        {"smptebars.mkv",
         [] {
             return encode({"-f", "lavfi", "-i", "smptebars=size=240x180:rate=10:duration=4",
                            "-c:v", "libvpx", "-deadline", "realtime", "-cpu-used", "8"});
         }},
        {"steps.mp4",
         [] {
             // geq sets the luma per frame. At 25 fps, -g 25 puts a key frame 25 frames (1 s)
             // apart, and -sc_threshold 0 stops libx264 adding key frames at scene changes. -crf 1
             // keeps each grey level close to exact.
             return encode({"-f", "lavfi", "-i",
                            "color=black:s=64x48:r=25:d=4,format=gray,geq=lum='12*trunc(5*T)'",
                            "-c:v", "libx264", "-g", "25", "-bf", "2", "-sc_threshold", "0", "-crf",
                            "1", "-pix_fmt", "yuv420p"});
         }},
        {"tiles.avi",
         [] {
             // -g 1 makes every frame a key frame, and -q:v 2 keeps the colours close to the named
             // ones.
             return encode({"-filter_complex", colourSteps(25), "-map", "[v]", "-c:v", "mpeg4",
                            "-g", "1", "-q:v", "2"});
         }},
        {"tiles.mkv",
         [] {
             return encode({"-filter_complex", colourSteps(10), "-map", "[v]", "-c:v", "libvpx",
                            "-g", "1", "-deadline", "realtime", "-cpu-used", "8", "-b:v", "200k"});
         }},
        {"black.mp4",
         [] {
             return encode({"-f", "lavfi", "-i", "color=c=black:s=64x48:r=10:d=4", "-c:v",
                            "libx264", "-pix_fmt", "yuv420p"});
         }},
        {"red.mkv",
         [] {
             return encode({"-f", "lavfi", "-i", "color=c=red:s=64x48:r=10:d=4", "-c:v", "libx264",
                            "-pix_fmt", "yuv420p"});
         }},
        {"tone.mp4",
         [] {
             return encode({"-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-c:a", "aac"});
         }},
        {"still.png",
         [] {
             return encode({"-f", "lavfi", "-i", "testsrc2=size=64x48", "-frames:v", "1"});
         }},
        {"tone-cover.mp3",
         [] {
             return encode({"-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-i",
                            clip("still.png").string(), "-map", "0:a", "-map", "1:v", "-c:a",
                            "libmp3lame", "-c:v", "png", "-disposition:v", "attached_pic",
                            "-id3v2_version", "3"});
         }},
        {"truncated.mp4", [] { return firstThird("mandelbrot.mp4"); }},
        {"truncated-faststart.mp4", [] { return firstThird("mandelbrot-faststart.mp4"); }},
        {"random.mp4",
         [] {
             // A fixed seed makes the bytes the same in every run, so the key describes the
             // content. Each byte is the low byte of the generator's output.
             return Plan{"64 KiB of mt19937 noise, seed 3", [](const fs::path& out) {
                             std::mt19937 noise(3);
                             std::vector<char> bytes(64 * 1024);
                             for (char& b : bytes) {
                                 b = static_cast<char>(noise());
                             }
                             writeBytes(out, bytes);
                         }};
         }},
        {"empty.mp4",
         [] {
             // An empty key means the clip is not cached: clip makes it per process in the
             // temporary folder.
             return Plan{"", [](const fs::path& out) { writeBytes(out, {}); }};
         }},
        {"fifo.mp4",
         [] {
             return Plan{"", [](const fs::path& out) {
                             if (::mkfifo(out.c_str(), 0600) != 0) {
                                 throw std::runtime_error("cannot make a named pipe");
                             }
                         }};
         }},
        {"folder.mp4",
         [] {
             return Plan{"", [](const fs::path& out) { fs::create_directory(out); }};
         }},
    };
    return table;
}

// 64-bit FNV-1a over the key's bytes, printed as exactly 16 lowercase hex digits. The buffer holds
// 17 characters to leave room for the terminator.
std::string hashText(const std::string& text) {
    uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (const unsigned char c : text) {
        hash = (hash ^ c) * 1099511628211ull;
    }
    char hex[17];
    std::snprintf(hex, sizeof(hex), "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

// Makes the clip under a name of its own and moves it into place, so that
// test processes running at once never see a half-written clip.
fs::path cached(const std::string& name, const Plan& plan) {
    // create_directories succeeds when the folder already exists, so every call may run it.
    const fs::path folder = DORVANE_VIDEO_CLIPS;
    fs::create_directories(folder);
    const fs::path base(name);
    // For example, mandelbrot.mp4 becomes mandelbrot-<16 hex digits>.mp4. The extension stays
    // last.
    const std::string stem = base.stem().string() + "-" + hashText(plan.key);
    const fs::path out = folder / (stem + base.extension().string());
    // An existing file is taken as complete without further checks, because a clip only ever
    // appears under this name through the rename below.
    if (fs::exists(out)) {
        return out;
    }
    // The process id keeps two processes from writing the same part file. The extension stays last
    // so ffmpeg can choose the container from the name.
    const fs::path part =
        folder / (stem + "-part" + std::to_string(::getpid()) + base.extension().string());
    // If make throws, the exception propagates and nothing is renamed to the final name.
    plan.make(part);
    // If two processes race, the later rename replaces the earlier file, which was made from the
    // same recipe.
    fs::rename(part, out);
    return out;
}

} // namespace

// Results are remembered per process by name. The lock is held for the whole call, so threads
// asking for one clip at once make it only once.
fs::path clip(const std::string& name) {
    static Folder folder;
    static std::recursive_mutex lock; // recipes ask for the clips they start from
    static std::map<std::string, fs::path> made;
    const std::lock_guard<std::recursive_mutex> hold(lock);
    if (const auto found = made.find(name); found != made.end()) {
        return found->second;
    }
    const auto recipe = recipes().find(name);
    if (recipe == recipes().end()) {
        throw std::runtime_error("no recipe for the clip " + name);
    }
    // The recipe's function runs under the lock and may call clip again for its source clip.
    const Plan plan = recipe->second();
    fs::path out = folder.path() / name;
    // A keyless plan writes straight into this process's temporary folder under the bare name.
    if (plan.key.empty()) {
        plan.make(out);
    } else {
        out = cached(name, plan);
    }
    // The path is recorded only after make returns. If a plan throws, nothing is recorded, so a
    // later call tries again.
    made.emplace(name, out);
    return out;
}

RunResult runProgram(const std::vector<std::string>& argv) {
    int out[2];
    int err[2];
    // O_CLOEXEC keeps the pipe ends out of spawned children. The dup2 actions give the child its
    // own copies on standard output and standard error, and these copies do not carry the flag.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        throw std::runtime_error("pipe");
    }
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        throw std::runtime_error("pipe");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    // The pointers refer to the strings in argv, which outlive the spawn. const_cast is needed
    // only because the C signature takes char*.
    std::vector<char*> args;
    for (const std::string& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawn does not search PATH, so argv[0] must be a path to the program.
    const int spawned = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    // After the spawn, the parent closes its write ends. Otherwise read would never see end of
    // file, and the loop below would wait forever.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);

    RunResult result;
    // On a failed spawn, status stays -1 and out stays empty. There is no child to wait for.
    if (spawned != 0) {
        ::close(out[0]);
        ::close(err[0]);
        result.err = "cannot start " + argv[0];
        return result;
    }
    // Both pipes are read together, so neither can fill up and stall the child.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    // Counts the pipes not yet closed. The loop ends when both have reached end of file or failed.
    int open = 2;
    char buffer[4096];
    while (open > 0) {
        // Waits without a timeout. An interrupted poll is retried, while any other error stops
        // reading.
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // A closed pipe has fd -1 and is skipped here; poll also ignores negative descriptors.
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            // Each ready pipe gets at most one 4096-byte read per round. A hang-up also sets
            // revents, and read then returns 0.
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof(buffer));
            if (n > 0) {
                if (i == 0) {
                    result.out.insert(result.out.end(), buffer, buffer + n);
                } else {
                    result.err.append(buffer, static_cast<size_t>(n));
                }
            } else if (n == 0 || errno != EINTR) {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    // Only pipes left open by a poll error are still open here.
    for (const pollfd& f : fds) {
        if (f.fd >= 0) {
            ::close(f.fd);
        }
    }
    int status = 0;
    // waitpid is retried on EINTR, so the child is always reaped.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal gives -1; a child that calls exit(2) gives 2.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace dorvane::videotest
