// SPDX-License-Identifier: GPL-3.0-or-later
// Files of one volume in a temporary folder with their rows in a real cache
// file, and a review that plays a script instead of a window.
#pragma once

#include "store/store_support.h"

#include "search/ResultPresentation.h"

#include <deque>
#include <functional>

// The presentation never looks at signatures: every file "analyses" to an
// empty one, so that any bytes will do.
class PlainLoader : public Datastore::ImageLoader {
public:
    bool load(TMatrix& entry) override {
        entry.matrix = MatrixData{};
        entry.movie = 0;
        return true;
    }
};

// What a person would do in the compare window, and what it saw.
class ScriptedReview : public Review {
public:
    struct Shown {
        QStringList others;
        bool backward;
    };

    // Answers of the window.
    bool leftAfterAutoDelete = true;
    ReviewResult result = ReviewResult::Next;
    ReviewCounts counts;
    // Runs inside show, as the person's actions in the window.
    std::function<void(TMatrix&, TMResList&)> during;

    // What happened.
    int autoDeletes = 0;
    int finishes = 0;
    std::vector<Shown> shown;

    bool autoDelete(TMatrix&, TMResList&) override {
        ++autoDeletes;
        return leftAfterAutoDelete;
    }
    ReviewResult show(TMatrix& entry, TMResList& matches, bool backward) override {
        Shown seen{{}, backward};
        for (const TMRes& match : matches) {
            seen.others.append(QFileInfo(match.other->path()).fileName());
        }
        shown.push_back(seen);
        if (during) {
            during(entry, matches);
        }
        return result;
    }
    ReviewCounts finish() override {
        ++finishes;
        return counts;
    }
};

// Volume "a" of a cache in a temporary folder; files are made below it.
class PresentFixture : public CacheFixture {
protected:
    void SetUp() override {
        CacheFixture::SetUp();
        mount({{volumeA}});
        session = std::make_unique<ReviewSession>(*store, review);
    }

    // A file "a/<relative>" with its entry, valid and with its cache row.
    TMatrix& file(const QString& relative) {
        const QString name = path("a/" + relative);
        QDir().mkpath(QFileInfo(name).path());
        QFile out(name);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(relative.toUtf8());
        out.close();
        TMatrix& entry = entries.emplace_back(entryOf(name));
        Datastore::Getter getter(store->shared(), plainLoader);
        EXPECT_TRUE(getter.get(entry));
        return entry;
    }

    static std::shared_ptr<TPerformInfo> group(TMatrix& entry, std::vector<TMatrix*> others,
                                               bool backward = false) {
        auto info = std::make_shared<TPerformInfo>();
        info->entry = &entry;
        std::int32_t difference = 0;
        for (TMatrix* other : others) {
            info->matches.push_back({other, difference++});
        }
        info->backward = backward ? 1 : 0;
        return info;
    }

    // Which of others the cache holds as not similar to entry.
    std::vector<TMatrix*> declared(TMatrix& entry, std::vector<TMatrix*> others) {
        std::vector<TMatrix*> left = others;
        store->dropNotMatches(entry, left);
        std::erase_if(others, [&](TMatrix* o) { return std::count(left.begin(), left.end(), o); });
        return others;
    }

    PlainLoader plainLoader;
    std::deque<TMatrix> entries; // stable addresses
    ScriptedReview review;
    std::unique_ptr<ReviewSession> session;
};
