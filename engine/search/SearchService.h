// SPDX-License-Identifier: GPL-3.0-or-later
// The one door into a search, for the main window, the command line and the
// tests. It owns what searches need for as long as the front end lives: the
// signature store on the cache file, the image loader service, the result
// presentation with its FastStep series, and the search driver. The front end
// gives typed settings per search, a receiver for the message channel, a
// review for the groups, and asks for a stop; it wires nothing itself.
//
// Threads: main thread only. The service installs the message channel for
// its own life, so there is one service per process at a time.
#pragma once

#include "cache/DatastoreDB.h"
#include "search/SearchDriver.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class MessageReceiver;
class Review;
class ReviewSession;
namespace Datastore {
class ImageLoader;
class Store;
} // namespace Datastore

class SearchService {
public:
    struct Setup {
        // A cache file that the cache check has kept or made already.
        QString cacheFile = Datastore::CacheFileName;
        // Computes missing signatures; null: the image loader service (loader
        // threads under a time-out, framefetch for videos). Not owned.
        Datastore::ImageLoader* loader = nullptr;
        // Asked before the core library is restarted between searches: true
        // while a user outside the search (a review window's decoder thread)
        // may still run in it, and the restart is then skipped. It may wait a
        // bounded time for those users first. Null: there are none.
        std::function<bool()> coreInUse;
    };

    // receiver gets every message of the channel but the groups, which go
    // through the result presentation to review. host, when given, sees the
    // search start and end. All three must outlive the service.
    SearchService(MessageReceiver& receiver, Review& review, SearchHost* host = nullptr);
    SearchService(MessageReceiver& receiver, Review& review, SearchHost* host, Setup setup);
    ~SearchService();
    SearchService(const SearchService&) = delete;
    SearchService& operator=(const SearchService&) = delete;

    // Searches the settings' folders. Raises, once the search has ended, the
    // failure that ended a stage; the search's figures stand all the same.
    void perform(const SearchSettings& settings);
    // Searches exactly the given files and folders.
    void drop(const SearchSettings& settings, const QStringList& items);
    // The stop request: the running search ends at its next check.
    void stop();

    bool running() const noexcept;
    const SearchStatistics& statistics() const noexcept;
    // Signatures the last search computed rather than read from the cache.
    std::int32_t signaturesComputed() const noexcept;

    // For the cache's own commands (purge, not-a-match upkeep).
    Datastore::Store& store() noexcept;
    ReviewSession& reviewSession() noexcept;

private:
    // The per-search choices; false while a search runs.
    bool prepare(const SearchSettings& settings);

    class Parts;
    std::unique_ptr<Parts> parts_;
};
