// SPDX-License-Identifier: GPL-3.0-or-later
#include "gfl/LoaderManager.h"

#include "Threads/Abort.h"
#include "gfl/MediaLoader.h"
#include "language/Text.h"
#include "language/TextIds.h"
#include "messages/Messages.h"

#include <array>
#include <string_view>

namespace GFL {

namespace {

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
    return code != 1 && code != 5 && code != 50;
}

} // namespace

bool isVideoFile(const QByteArray& fileName) {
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
    const std::int16_t code = signatureOf(entry.fileName, matrix);
    if (code == 0) {
        entry.matrix = matrix;
        entry.movie = matrix.movie;
        entry.valid = 1;
        return true;
    }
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
    return false;
}

std::int16_t LoaderManager::signatureOf(const QByteArray& fileName, MatrixData& matrix) {
    try {
        return isVideoFile(fileName) ? loadVideo(fileName, matrix)
                                     : loadInProcess(fileName, matrix);
    } catch (...) {
        return 255;
    }
}

std::int16_t LoaderManager::loadVideo(const QByteArray& fileName, MatrixData& matrix) {
    Locks::Locker slot(launchLimit_);
    // The wait for a slot may have outlasted an abort: then nothing starts,
    // and a running loader is killed as soon as the abort comes.
    const QString program = mediaProgram_.isEmpty() ? findMediaLoader() : mediaProgram_;
    return runMediaLoader(program, fileName, timing_.mediaTimeOutMs, matrix, &abortRequested);
}

std::int16_t LoaderManager::loadInProcess(const QByteArray& fileName, MatrixData& matrix) {
    Owned loader;
    try {
        loader = acquire();
        matrix = loader->process(fileName, timing_.loaderTimeOutMs);
    } catch (const Loader::ELoader& failure) {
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
    Owned loader = Owned::make(timing_.decodeDelayMs);
    loader->start();
    ++created_;
    return loader;
}

void LoaderManager::release(Owned loader) {
    loader->countUse();
    if (loader->useCount() >= Loader::MaxUses) {
        loader->quit();
        retire(std::move(loader));
        return;
    }
    Locks::Locker locked(poolLock_);
    pool_.push_back(std::move(loader));
}

void LoaderManager::retire(Owned loader) {
    if (!loader->waitOrAbandon(timing_.loaderEndWaitMs)) {
        loader->lingerIn(lingering_);
        postLogLine(QStringLiteral("Dangling thread!"));
    }
    loader.reset();
}

void LoaderManager::releaseIdle() {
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
