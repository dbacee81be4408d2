// SPDX-License-Identifier: GPL-3.0-or-later
#include "gfl/Loader.h"

#include "messages/Messages.h"

#include <chrono>
#include <thread>

namespace GFL {

namespace {

QString loaderFailure(std::int16_t code) {
    return QStringLiteral("Loader failed with code %1").arg(code);
}

} // namespace

Loader::ELoader::ELoader(std::int16_t code, SourcePosition where)
    : Threads::Exception(loaderFailure(code), QString(), where), code_(code) {}

std::unique_ptr<Threads::Exception> Loader::ELoader::clone() const {
    return std::make_unique<ELoader>(*this);
}

void Loader::ELoader::raise() const {
    throw *this;
}

Loader::EAbort::EAbort(std::int16_t code, SourcePosition where) : ELoader(code, where) {}

std::unique_ptr<Threads::Exception> Loader::EAbort::clone() const {
    return std::make_unique<EAbort>(*this);
}

void Loader::EAbort::raise() const {
    throw *this;
}

Loader::Loader(std::uint32_t decodeDelayMs)
    : Threads::Thread(QStringLiteral("GFLLoader"), 0), decodeDelayMs_(decodeDelayMs) {}

MatrixData Loader::process(const QByteArray& fileName, std::uint32_t timeOutMs) {
    auto job = std::make_shared<Job>();
    job->fileName = fileName;
    {
        std::lock_guard lock(mutex_);
        job_ = job;
    }
    start_.signal();
    const Synchros::WaitResult waited = done_.wait(timeOutMs);
    {
        std::lock_guard lock(mutex_);
        job_.reset();
    }
    if (waited != Synchros::WaitResult::Signalled) {
        // The thread stops decoding at its next strip and frees what the
        // picture held, instead of finishing for nobody.
        std::atomic_ref<std::int32_t>(job->cancel).store(1);
        postLogLine(QStringLiteral("Loader encountered timeout!"));
        throw EAbort(1);
    }
    // The done event orders the thread's writes before these reads.
    if (job->result != 0) {
        postLogLine(QStringLiteral("Loader failed to load due to error!"));
        throw ELoader(job->result);
    }
    return job->matrix;
}

void Loader::quit() {
    {
        std::lock_guard lock(mutex_);
        job_.reset();
    }
    start_.signal();
}

void Loader::lingerIn(std::shared_ptr<std::atomic<std::int32_t>> counter) {
    std::lock_guard lock(mutex_);
    if (!ended_ && !lingering_) {
        ++*counter;
        lingering_ = std::move(counter);
    }
}

std::int32_t Loader::execute(void*) {
    struct Leaving {
        Loader& loader;
        ~Leaving() {
            std::lock_guard lock(loader.mutex_);
            loader.ended_ = true;
            if (loader.lingering_) {
                --*loader.lingering_;
            }
        }
    } leaving{*this};
    for (;;) {
        start_.wait(Synchros::Infinite);
        std::shared_ptr<Job> job;
        {
            std::lock_guard lock(mutex_);
            job = job_;
        }
        if (!job) {
            return 1;
        }
        if (decodeDelayMs_ > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(decodeDelayMs_));
        }
        // Processor faults are not caught here: they cannot be survived
        // inside the process. Decoders are kept robust instead; videos, the
        // riskiest input, are decoded in a process of their own.
        job->result = static_cast<std::int16_t>(
            coreMatrixLoadCancellable(job->fileName.constData(), &job->matrix, &job->cancel));
        done_.signal();
    }
}

} // namespace GFL
