// SPDX-License-Identifier: GPL-3.0-or-later
// One in-process decoding thread ("GFLLoader"): it computes the signature of
// one picture file at a time with coreMatrixLoad, so that a decoder that hangs
// costs this thread, not its caller.
//
// Threading contract
// - One caller at a time owns a loader (LoaderManager hands them out) and
//   calls process() and quit(); useCount() and the thread's own wait and
//   state calls may come from any thread.
// - A job is shared between the caller and the thread: the thread works on
//   its own copy of the file name and its own result record, and the caller
//   copies the record out only after the thread reported it done. A caller
//   that gives up on a time-out therefore leaves nothing behind that the
//   thread could still write into.
// - A loader that timed out is never used again: quit() it and release it
//   through Threads::Owned, which abandons the thread if it is still busy and
//   leaves the object to the thread until its body returns. A job given up on
//   is cancelled: its decode stops at the next strip and frees its memory.
#pragma once

#include "Threads/Exceptions.h"
#include "Threads/Synchros.h"
#include "Threads/Threads.h"

#include <dorvane/core.h>

#include <QByteArray>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace GFL {

class Loader : public Threads::Thread {
public:
    // A load that ended with a core library code other than 0.
    class ELoader : public Threads::Exception {
    public:
        explicit ELoader(std::int16_t code, SourcePosition where = SourcePosition::here());
        std::int16_t code() const noexcept { return code_; }
        std::unique_ptr<Threads::Exception> clone() const override;
        [[noreturn]] void raise() const override;

    private:
        std::int16_t code_;
    };

    // The loader was given up (time-out); its code is 1.
    class EAbort : public ELoader {
    public:
        explicit EAbort(std::int16_t code, SourcePosition where = SourcePosition::here());
        std::unique_ptr<Threads::Exception> clone() const override;
        [[noreturn]] void raise() const override;
    };

    // How long process() waits for the thread by default.
    static constexpr std::uint32_t DefaultTimeOutMs = 15000;
    // Jobs after which a loader is replaced by a fresh one.
    static constexpr std::int32_t MaxUses = 20;

    // decodeDelayMs: for tests only, the thread waits this long before each
    // decode, standing for a decoder that hangs.
    explicit Loader(std::uint32_t decodeDelayMs = 0);

    // Has the thread (started before) compute the signature of fileName
    // (UTF-8) and waits for it at most timeOutMs. Returns the signature.
    // Time-out: logs "Loader encountered timeout!" and raises EAbort(1); the
    // loader is then unusable. A code from the core library: logs "Loader
    // failed to load due to error!" and raises ELoader(code).
    MatrixData process(const QByteArray& fileName, std::uint32_t timeOutMs);

    // Asks the thread to end as soon as it is idle: at once when it waits for
    // a job, after the job it still works on otherwise. Returns at once.
    void quit();

    // Completed jobs; the caller counts them (countUse) when it takes a
    // result.
    std::int32_t useCount() const noexcept { return uses_.load(); }
    void countUse() noexcept { ++uses_; }

    // Counts this loader in counter until its body returns, when it has not
    // returned yet: for loaders that were abandoned and may still be working
    // in the core library.
    void lingerIn(std::shared_ptr<std::atomic<std::int32_t>> counter);

protected:
    std::int32_t execute(void* parameter) override;

private:
    struct Job {
        QByteArray fileName;
        MatrixData matrix{};
        std::int16_t result = 255;
        // Set (atomically) when the caller gave up: the decode stops.
        std::int32_t cancel = 0;
    };

    const std::uint32_t decodeDelayMs_;
    std::mutex mutex_;
    std::shared_ptr<Job> job_; // none: the thread ends at its next start
    bool ended_ = false;       // the body has returned
    std::shared_ptr<std::atomic<std::int32_t>> lingering_;
    Synchros::Event start_;
    Synchros::Event done_;
    std::atomic<std::int32_t> uses_{0};
};

} // namespace GFL
