// SPDX-License-Identifier: GPL-3.0-or-later
#include "review/FileHash.h"

#include "Threads/Threads.h"

#include <QFile>
#include <QMetaObject>

#include <zlib.h>

#include <mutex>
#include <vector>

namespace Reviewing {

namespace {

// Large enough to read fast, small enough to stop soon after a cancel.
constexpr qint64 ChunkBytes = 1 << 20;

} // namespace

std::optional<std::uint32_t> crc32OfFile(const QString& path, const std::atomic<bool>* cancel) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    std::vector<char> buffer(static_cast<std::size_t>(ChunkBytes));
    uLong crc = crc32(0L, Z_NULL, 0);
    for (;;) {
        if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) {
            return std::nullopt;
        }
        const qint64 got = file.read(buffer.data(), ChunkBytes);
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.data()), static_cast<uInt>(got));
    }
    return static_cast<std::uint32_t>(crc);
}

QString hashText(std::uint32_t crc) {
    return QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0')).toUpper();
}

// What the job and its thread share. The lock makes "not cancelled, so post"
// one step, so that nothing is posted to the relay once cancel() returned.
struct HashJobState {
    std::atomic<bool> cancelled{false};
    std::mutex lock;
    QObject* relay = nullptr;
};

namespace {

class HashWorker : public Threads::Thread {
public:
    using Done = FileHashJob::Done;

    HashWorker(QString path, std::shared_ptr<HashJobState> shared, Done done)
        : Thread(QStringLiteral("FileHash"), 0), path_(std::move(path)), shared_(std::move(shared)),
          done_(std::move(done)) {}

    // Read by the owner once the body has returned.
    QString result;

protected:
    std::int32_t execute(void*) override {
        const auto crc = crc32OfFile(path_, &shared_->cancelled);
        result = crc ? hashText(*crc) : QString();
        const std::lock_guard<std::mutex> guard(shared_->lock);
        if (shared_->cancelled.load() || shared_->relay == nullptr) {
            return 0;
        }
        QMetaObject::invokeMethod(
            shared_->relay,
            [shared = shared_, done = done_, path = path_, text = result] {
                if (!shared->cancelled.load()) {
                    done(path, text);
                }
            },
            Qt::QueuedConnection);
        return 0;
    }

private:
    QString path_;
    std::shared_ptr<HashJobState> shared_;
    Done done_;
};

} // namespace

FileHashJob::FileHashJob(const QString& path, Done done)
    : path_(path), relay_(std::make_unique<QObject>()), shared_(std::make_shared<HashJobState>()) {
    shared_->relay = done ? relay_.get() : nullptr;
    worker_ = std::make_shared<HashWorker>(path, shared_, std::move(done));
    worker_->start();
}

FileHashJob::~FileHashJob() {
    cancel();
    // Owned waits, and leaves the worker to its body should it not end in
    // time; the relay is never touched again after cancel().
    Threads::Owned<Threads::Thread> release(std::move(worker_));
}

void FileHashJob::cancel() {
    const std::lock_guard<std::mutex> guard(shared_->lock);
    shared_->cancelled.store(true);
    shared_->relay = nullptr;
}

QString hashTextWaiting(const QString& path) {
    auto worker =
        std::make_shared<HashWorker>(path, std::make_shared<HashJobState>(), FileHashJob::Done());
    worker->run();
    return worker->result;
}

void takeHash(FileFacts& facts, const QString& text) {
    facts.hashText = text;
    facts.hashState = text.isEmpty() ? HashState::Failed : HashState::Done;
}

Identity settleIdentity(FileFacts& first, FileFacts& candidate) {
    if (identity(first, candidate) != Identity::Pending) {
        return identity(first, candidate);
    }
    for (FileFacts* side : {&first, &candidate}) {
        if (side->hashState == HashState::Pending) {
            takeHash(*side, hashTextWaiting(side->path));
        }
    }
    return identity(first, candidate);
}

} // namespace Reviewing
