// SPDX-License-Identifier: GPL-3.0-or-later
// The review engine's file facts as the compare window uses them: the
// colours of the facts of a pair and the checksum made on a worker. Kept
// apart because the engine's review namespace and the result presentation's
// Review interface share a name and cannot meet in one source file.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

struct ShownFacts {
    QString path;
    std::uint64_t fileSize = 0;
    QString typeText;
    std::int32_t width = 0;
    std::int32_t height = 0;
    QString hashText;
    bool hashKnown = false;  // hashText holds the checksum
    bool hashFailed = false; // the file could not be read
    std::int64_t modified = 0;
};

enum class FactTint : std::int32_t { Normal = 0, Equal = 1, Larger = 2 };

struct SideTints {
    FactTint size = FactTint::Normal;
    FactTint dimensions = FactTint::Normal;
    FactTint type = FactTint::Normal;
    FactTint hash = FactTint::Normal;
    FactTint modified = FactTint::Normal;
};

// The tints of the first file's facts [0] and the candidate's [1].
std::array<SideTints, 2> tintsOf(const ShownFacts& first, const ShownFacts& candidate);

// The checksum of one file on a worker; done runs on this thread with the
// text (empty when the file could not be read) unless this went first.
class HashRequest {
public:
    HashRequest(const QString& path, std::function<void(const QString& hashText)> done);
    ~HashRequest();
    HashRequest(const HashRequest&) = delete;
    HashRequest& operator=(const HashRequest&) = delete;

private:
    struct Job;
    std::unique_ptr<Job> job_;
};

// What the deletion rules pick for a pair.
struct RuleChoice {
    std::int32_t target = -1;    // -1 nothing, 0 the first file, 1 the candidate
    QString label;               // LabelSAO's text
    bool waitingForHash = false; // ask again once the checksums are in
};

// Tries the rules (codes in list order, texts their item texts) on the pair;
// when nothing is picked, a pair of copies picks the candidate.
RuleChoice chooseByRules(const QList<std::int32_t>& codes, const QStringList& texts,
                         const ShownFacts& first, const ShownFacts& candidate);
