// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/SearchService.h"

#include "Threads/Abort.h"
#include "cache/Drives.h"
#include "cache/Store.h"
#include "gfl/LoaderManager.h"
#include "messages/MessageChannel.h"
#include "messages/MessageReceiver.h"
#include "search/ResultPresentation.h"

#include <atomic>
#include <optional>

namespace {

// Counts the signatures computed rather than read from the cache. The core
// library counts as still in use while the front end's own users of it run.
class CountingLoader : public Datastore::ImageLoader {
public:
    // Wraps the real loader. Every call of load counts as one computed signature.
    CountingLoader(Datastore::ImageLoader& inner, std::function<bool()> coreInUse)
        : inner_(inner), coreInUse_(std::move(coreInUse)) {}
    bool load(TMatrix& entry) override {
        // count_ is atomic, so calls of load from several threads are counted without a lock.
        ++count_;
        return inner_.load(entry);
    }
    void releaseIdle() override { inner_.releaseIdle(); }
    bool mayStillRun() const override {
        // An empty coreInUse counts as no outside users. If the inner loader answers false but the
        // callback answers true, the core restart is skipped.
        return inner_.mayStillRun() || (coreInUse_ && coreInUse_());
    }

    std::int32_t count() const noexcept { return count_.load(); }
    // Called by prepare before each search, so signaturesComputed covers only the last search that
    // was started.
    void reset() noexcept { count_ = 0; }

private:
    Datastore::ImageLoader& inner_;
    const std::function<bool()> coreInUse_;
    std::atomic<std::int32_t> count_{0};
};

// Hands the groups to the result presentation and everything else to the
// front end's receiver.
class Router : public MessageReceiver {
public:
    Router(MessageReceiver& outer, ReviewSession& session) : outer_(outer), session_(session) {}

    void logLine(const QString& line) override { outer_.logLine(line); }
    void progressReset(std::int64_t maximum) override { outer_.progressReset(maximum); }
    void progressStep(std::int64_t amount, bool advance) override {
        outer_.progressStep(amount, advance);
    }
    std::int32_t queryPriority() override { return outer_.queryPriority(); }
    // The only message not passed to the outer receiver. The session's ShowAnswer goes back to the
    // engine as the reply.
    std::int32_t showGroup(std::shared_ptr<TPerformInfo> group) override {
        return session_.showResultGroup(std::move(group));
    }
    void statusText(const QString& text) override { outer_.statusText(text); }
    void brokenFile(const QString& path) override { outer_.brokenFile(path); }
    void openFile(const OpenFileRequest& request) override { outer_.openFile(request); }
    void skipped(const SkippedItem& item) override { outer_.skipped(item); }
    bool question(const QString& caption, const QString& text) override {
        return outer_.question(caption, text);
    }
    void handlerFailed(const QString& message) override { outer_.handlerFailed(message); }

private:
    MessageReceiver& outer_;
    ReviewSession& session_;
};

} // namespace

// In the order they are made: each part needs the ones above it.
class SearchService::Parts {
public:
    // Members are built in declaration order. ownLoader is declared before counting, so it already
    // exists as an empty optional when emplace runs inside counting's initializer. Destruction
    // runs in reverse, so the driver goes first and the channel installation is removed before
    // router and session die.
    Parts(MessageReceiver& receiver, Review& review, SearchHost* host, Setup setup)
        : shared(std::make_shared<Datastore::Shared>(drives, std::move(setup.cacheFile))),
          store(shared), counting(setup.loader != nullptr ? *setup.loader : ownLoader.emplace(),
                                  std::move(setup.coreInUse)),
          session(store, review), router(receiver, session), installed(router),
          driver(host != nullptr ? *host : silentHost, store, shared, counting, session) {}

    Datastore::Drives drives;
    std::shared_ptr<Datastore::Shared> shared;
    Datastore::Store store;
    std::optional<GFL::LoaderManager> ownLoader;
    CountingLoader counting;
    ReviewSession session;
    Router router;
    MessageChannel::Installation installed;
    SearchHost silentHost;
    SearchDriver driver;
};

SearchService::SearchService(MessageReceiver& receiver, Review& review, SearchHost* host)
    : SearchService(receiver, review, host, Setup{}) {}

SearchService::SearchService(MessageReceiver& receiver, Review& review, SearchHost* host,
                             Setup setup)
    : parts_(std::make_unique<Parts>(receiver, review, host, std::move(setup))) {}

SearchService::~SearchService() = default;

bool SearchService::prepare(const SearchSettings& settings) {
    // A refused call leaves the counter and the running search's auto-delete choice untouched.
    if (parts_->driver.running()) {
        return false;
    }
    // Set before the driver checks its folders, so a perform with an empty folder list still
    // zeroes the count.
    parts_->counting.reset();
    parts_->session.setAutoDelete(settings.autoDelete);
    return true;
}

void SearchService::perform(const SearchSettings& settings) {
    if (prepare(settings)) {
        parts_->driver.perform(settings);
    }
}

void SearchService::drop(const SearchSettings& settings, const QStringList& items) {
    if (prepare(settings)) {
        parts_->driver.drop(settings, items);
    }
}

void SearchService::stop() {
    // Only raises the stop request; the running search ends at its next check.
    parts_->driver.abort();
}

bool SearchService::running() const noexcept {
    return parts_->driver.running();
}

const SearchStatistics& SearchService::statistics() const noexcept {
    return parts_->driver.statistics();
}

std::int32_t SearchService::signaturesComputed() const noexcept {
    // Keeps its value after a search ends, until the next prepare resets it.
    return parts_->counting.count();
}

Datastore::Store& SearchService::store() noexcept {
    return parts_->store;
}

ReviewSession& SearchService::reviewSession() noexcept {
    return parts_->session;
}
