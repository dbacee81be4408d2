// SPDX-License-Identifier: GPL-3.0-or-later
// The review until the compare window exists: each group is written to the
// log book (the first file, then every candidate with its difference) and
// the search goes on. It deletes nothing and records no decision: a pair
// nobody has looked at is not declared "not similar".
#pragma once

#include "search/ResultPresentation.h"

#include <QString>

#include <functional>

class TStandInReview : public Review {
public:
    using Log = std::function<void(const QString& line)>;
    explicit TStandInReview(Log log);

    bool autoDelete(TMatrix& entry, TMResList& matches) override;
    ReviewResult show(TMatrix& entry, TMResList& matches, bool backward) override;
    ReviewCounts finish() override;

    // Groups shown so far.
    int groupsShown() const { return shown_; }

private:
    Log log_;
    int shown_ = 0;
};
