// SPDX-License-Identifier: GPL-3.0-or-later
// The deletion rules without a window: for each pair a search shows, the rule
// list picks the file to delete exactly as the compare window's
// semi-automated delete does ("Identical" picking the candidate when no rule
// decides), and the choice is printed with its reason. Only with apply is the
// file moved to the trash, through the same file operation as the window;
// never deleted for good. A failure is reported for its file and the others
// go on.
#pragma once

#include "Options.h"

#include "search/ResultPresentation.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <optional>

namespace Cli {

class CliReceiver;

// Wraps the review that writes the groups. Without autoDeleteBelow every pair
// shown is decided after its group is written; with it, only the pairs below
// that difference, before the group is written, from the last to the first as
// the window's auto-delete pass does, and a group left without matches is not
// written.
class RuleReview : public Review {
public:
    RuleReview(Review& writing, const RuleOptions& rules, std::FILE* out, CliReceiver& console);

    bool autoDelete(TMatrix& entry, TMResList& matches) override;
    ReviewResult show(TMatrix& entry, TMResList& matches, bool backward) override;
    ReviewCounts finish() override;

    // Files the trash did not take.
    std::int32_t failures() const noexcept { return failures_; }

private:
    // Decides the pair and carries the decision out with apply. False when
    // the group's first file is gone.
    bool decide(TMatrix& entry, TMRes& match, std::int32_t& counter);
    void line(const QByteArray& text);

    Review& writing_;
    const RuleOptions rules_;
    std::FILE* const out_;
    CliReceiver& console_;
    ReviewCounts counts_;
    std::int32_t failures_ = 0;
};

} // namespace Cli
