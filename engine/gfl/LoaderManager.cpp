// SPDX-License-Identifier: GPL-3.0-or-later
#include "gfl/LoaderManager.h"

#include "Threads/Abort.h"
#include "gfl/MediaLoader.h"
#include "language/Text.h"
#include "language/TextIds.h"
#include "messages/Messages.h"

#include <array>
#include <cerrno>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace GFL {

namespace {

// Matched against the lowered extension; a match sends the file to the media loader program
// instead of the in-process loader thread.
constexpr std::array<std::string_view, 16> videoExtensions = {
    "avi", "divx", "xvid", "mpg", "mpe", "mpeg", "m2v", "mp4",
    "wmv", "asf",  "mov",  "ogm", "ogv", "ogg",  "mkv", "flv",
};

QString analyseFailed(const QString& path, std::int16_t code) {
    return fillIn(languageText(TextId::AnalyseFailed),
                  {path, QString::fromUtf8(gflGetErrorString(code))});
}

// Codes that say nothing about the file's content: it could not be opened,
// memory ran out, or the call itself was wrong.
bool meansBroken(std::int16_t code) {
    // True for every code but 1, 5 and 50; code 1 is also the time-out code of EAbort, so a
    // timed-out file sends no broken-file report.
    return code != 1 && code != 5 && code != 50;
}

// The one reason a file the loader could not analyse is left out. The file
// itself is looked at first: one gone or out of reach is not called broken.
SkipReason reasonOf(const QByteArray& fileName, std::int16_t code, bool timedOut) {
    // Only reachability is tested: O_NONBLOCK keeps the open from blocking on a FIFO, O_CLOEXEC
    // keeps the descriptor from child processes, and it is closed at once.
    const int fd = ::open(fileName.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return reasonOfSystemError(errno);
    }
    ::close(fd);
    // Order of reasons: unreachable file, time-out, video, size or memory codes, and broken
    // otherwise.
    if (timedOut) {
        return SkipReason::TimeOut;
    }
    if (isVideoFile(fileName)) {
        return SkipReason::VideoFailure;
    }
    if (code == GFL_ERROR_TOO_LARGE || code == GFL_ERROR_NO_MEMORY) {
        return SkipReason::TooLarge;
    }
    return SkipReason::Broken;
}

} // namespace

bool isVideoFile(const QByteArray& fileName) {
    // Example: "/x/clip.MKV" gives name "clip.MKV", dot 4, extension "mkv", so true; "/x/.avi" has
    // dot 0 and is false; with no '/' slash is -1 and the whole text is the name.
    const qsizetype slash = fileName.lastIndexOf('/');
    const QByteArray name = fileName.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf('.');
    if (dot <= 0) {
        return false;
    }
    const QByteArray extension = name.mid(dot + 1).toLower();
    const std::string_view text(extension.constData(), static_cast<std::size_t>(extension.size()));
    for (const std::string_view video : videoExtensions) {
        if (text == video) {
            return true;
        }
    }
    return false;
}

LoaderManager::~LoaderManager() {
    releaseIdle();
}

bool LoaderManager::load(TMatrix& entry) {
    MatrixData matrix{};
    bool timedOut = false;
    const std::int16_t code = compute(entry.fileName, matrix, timedOut);
    if (code == 0) {
        entry.matrix = matrix;
        entry.movie = matrix.movie;
        entry.valid = 1;
        return true;
    }
    // valid is cleared before the abort test, so an aborted load still leaves the entry invalid.
    entry.valid = 0;
    // A load cut short by an abort says nothing about the file.
    if (abortRequested.load(std::memory_order_relaxed)) {
        return false;
    }
    const QString path = entry.path();
    postLogLine(analyseFailed(path, code));
    if (meansBroken(code)) {
        sendBrokenFile(path);
    }
    // A skip is posted for every failing code that was not aborted, a broken-file report only when
    // meansBroken holds.
    postSkipped({path, reasonOf(entry.fileName, code, timedOut), {}});
    return false;
}

// Unlike load, posts no failure line, report or skip and drops the time-out flag; the loader may
// still log its own lines.
std::int16_t LoaderManager::signatureOf(const QByteArray& fileName, MatrixData& matrix) {
    bool timedOut = false;
    return compute(fileName, matrix, timedOut);
}

std::int16_t LoaderManager::compute(const QByteArray& fileName, MatrixData& matrix,
                                    bool& timedOut) {
    // Any exception becomes 255, so callers only see codes.
    try {
        return isVideoFile(fileName) ? loadVideo(fileName, matrix, timedOut)
                                     : loadInProcess(fileName, matrix, timedOut);
    } catch (...) {
        return 255;
    }
}

std::int16_t LoaderManager::loadVideo(const QByteArray& fileName, MatrixData& matrix,
                                      bool& timedOut) {
    Locks::Locker slot(launchLimit_);
    // The wait for a slot may have outlasted an abort: then nothing starts,
    // and a running loader is killed as soon as the abort comes.
    const QString program = mediaProgram_.isEmpty() ? findMediaLoader() : mediaProgram_;
    return runMediaLoader(program, fileName, timing_.mediaTimeOutMs, matrix, &abortRequested,
                          &timedOut);
}

std::int16_t LoaderManager::loadInProcess(const QByteArray& fileName, MatrixData& matrix,
                                          bool& timedOut) {
    // Stays empty if acquire throws, so the catch blocks quit and retire only a loader that was
    // handed out.
    Owned loader;
    try {
        loader = acquire();
        matrix = loader->process(fileName, timing_.loaderTimeOutMs);
    } catch (const Loader::ELoader& failure) {
        // Every failed loader is retired, not pooled; only EAbort sets timedOut.
        timedOut = dynamic_cast<const Loader::EAbort*>(&failure) != nullptr;
        if (loader) {
            loader->quit();
            retire(std::move(loader));
        }
        return failure.code();
    } catch (...) {
        if (loader) {
            loader->quit();
            retire(std::move(loader));
        }
        return 255;
    }
    release(std::move(loader));
    return 0;
}

LoaderManager::Owned LoaderManager::acquire() {
    {
        Locks::Locker locked(poolLock_);
        if (!pool_.empty()) {
            Owned loader = std::move(pool_.back());
            pool_.pop_back();
            return loader;
        }
    }
    // Made and started without holding poolLock_, so others can take pooled loaders meanwhile.
    Owned loader = Owned::make(timing_.decodeDelayMs);
    loader->start();
    ++created_;
    return loader;
}

void LoaderManager::release(Owned loader) {
    loader->countUse();
    // With MaxUses 20, the twentieth finished job brings the count to 20 and the loader is retired
    // instead of pooled.
    if (loader->useCount() >= Loader::MaxUses) {
        loader->quit();
        retire(std::move(loader));
        return;
    }
    Locks::Locker locked(poolLock_);
    pool_.push_back(std::move(loader));
}

void LoaderManager::retire(Owned loader) {
    // If waitOrAbandon reports the thread still running after loaderEndWaitMs, lingering_ counts
    // the loader until its body returns and the log notes it.
    if (!loader->waitOrAbandon(timing_.loaderEndWaitMs)) {
        loader->lingerIn(lingering_);
        postLogLine(QStringLiteral("Dangling thread!"));
    }
    loader.reset();
}

void LoaderManager::releaseIdle() {
    // poolLock_ is held through the whole drain, waits included, so acquire and pooling in release
    // block until it ends.
    Locks::Locker locked(poolLock_);
    while (!pool_.empty()) {
        Owned loader = std::move(pool_.back());
        pool_.pop_back();
        loader->quit();
        retire(std::move(loader));
    }
}

std::size_t LoaderManager::idleLoaders() {
    Locks::Locker locked(poolLock_);
    return pool_.size();
}

} // namespace GFL
