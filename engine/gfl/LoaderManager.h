// SPDX-License-Identifier: GPL-3.0-or-later
// The image loader service: computes the signature of a file that the cache
// does not know. Pictures are decoded in process by a pool of loader threads
// (Loader.h) under a time-out; videos go to the media loader program, one
// process per file (MediaLoader.h), at most two at a time.
//
// Threading contract
// - One manager per process (the search driver owns it). load() runs on any
//   number of threads at once (the filling workers); releaseIdle() and the
//   setters are called while no load() runs.
// - A failed load posts its log lines and sends msgBrokenFile, which waits for
//   the main thread: the main thread must dispatch events (Thread::run) while
//   workers load.
// - A loader that timed out is abandoned, never reused; it ends on its own and
//   owns everything it can still touch, so the entry of a failed load is the
//   caller's to free at once.
#pragma once

#include "Threads/Locks.h"
#include "Threads/Threads.h"
#include "cache/Store.h"
#include "gfl/Loader.h"

#include <QByteArray>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace GFL {

// True when the file name's extension (after the last dot of its last path
// component, not a leading dot, ignoring case) is one of the sixteen video
// extensions; such files go to the media loader.
bool isVideoFile(const QByteArray& fileName);

class LoaderManager : public Datastore::ImageLoader {
public:
    // How long waits last. The defaults are the program's; tests shorten them.
    struct Timing {
        // Wait for an in-process loader's answer.
        std::uint32_t loaderTimeOutMs = Loader::DefaultTimeOutMs;
        // Wait for a retired loader thread to end before it is abandoned.
        std::uint32_t loaderEndWaitMs = 2500;
        // Wait for the media loader's answer and exit before it is killed.
        std::uint32_t mediaTimeOutMs = 60000;
        // For tests only: each loader thread waits this long before it
        // decodes, standing for a decoder that hangs.
        std::uint32_t decodeDelayMs = 0;
    };

    LoaderManager() = default;
    // Releases the idle loaders.
    ~LoaderManager() override;
    LoaderManager(const LoaderManager&) = delete;
    LoaderManager& operator=(const LoaderManager&) = delete;

    // Fills entry.matrix and entry.movie and sets entry.valid = 1 on success;
    // on failure sets entry.valid = 0, leaves the rest of entry as it was,
    // logs text 401 with the file name and the code's text, and sends
    // msgBrokenFile unless the code is 1, 5 or 50, and posts msgSkipped with
    // the file's one reason: vanished, unreadable or path too long when the
    // file cannot be opened now, else time-out, video failure, too large
    // (codes 51 and 5) or broken. Neither message after an abort: the file
    // was not looked at to the end. Returns entry.valid. Videos stop at once
    // on an abort, and none starts after it.
    bool load(TMatrix& entry) override;

    // The same computation without a word to anyone: 0 with matrix filled,
    // or the failure code (for a command that reports codes itself).
    std::int16_t signatureOf(const QByteArray& fileName, MatrixData& matrix);

    // Ends every pooled loader thread (the filling stage is over).
    void releaseIdle() override;

    // True while a loader thread that was given up on has not ended: it may
    // still be decoding, so the core library must not be restarted.
    bool mayStillRun() const override { return lingering_->load() > 0; }

    void setTiming(const Timing& timing) { timing_ = timing; }
    const Timing& timing() const noexcept { return timing_; }

    // The media loader program; empty (the default) looks for framefetch
    // beside the program, then on PATH, at every video.
    void setMediaLoaderProgram(const QString& program) { mediaProgram_ = program; }

    // Loader threads made so far (each serves at most Loader::MaxUses jobs).
    std::uint64_t loadersCreated() const noexcept { return created_.load(); }
    // Loaders idle in the pool now.
    std::size_t idleLoaders();

private:
    using Owned = Threads::Owned<Loader>;

    // timedOut is set when the loader was given up on its time-out.
    std::int16_t compute(const QByteArray& fileName, MatrixData& matrix, bool& timedOut);
    std::int16_t loadInProcess(const QByteArray& fileName, MatrixData& matrix, bool& timedOut);
    std::int16_t loadVideo(const QByteArray& fileName, MatrixData& matrix, bool& timedOut);
    Owned acquire();
    void release(Owned loader);
    // Ends the loader's thread within loaderEndWaitMs, abandons it otherwise
    // and then logs "Dangling thread!".
    void retire(Owned loader);

    Timing timing_;
    QString mediaProgram_;
    Locks::Section poolLock_;
    std::vector<Owned> pool_; // a stack: the most recently used on top
    Locks::Multi launchLimit_{2};
    std::atomic<std::uint64_t> created_{0};
    // Abandoned loaders still running; shared with them, as they may outlive
    // the manager.
    std::shared_ptr<std::atomic<std::int32_t>> lingering_ =
        std::make_shared<std::atomic<std::int32_t>>(0);
};

} // namespace GFL
