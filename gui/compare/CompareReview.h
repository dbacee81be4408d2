// SPDX-License-Identifier: GPL-3.0-or-later
// The review of the result presentation in the compare window: one window per
// group, translated by the program's language manager, shown modally.
//
// Threads: main thread only.
#pragma once

#include "TFormCompareImages.h"
#include "search/ResultPresentation.h"

#include <functional>
#include <memory>

class CompareHost;
class QWidget;

class CompareReview : public Review {
public:
    // Asked once per group, so that the rules and settings of the search in
    // progress apply.
    using OptionsSource = std::function<CompareOptions()>;

    // host and owner (the main window, may be null) must outlive the review.
    CompareReview(CompareHost& host, CompareOptions options, QWidget* owner);
    CompareReview(CompareHost& host, OptionsSource options, QWidget* owner);
    ~CompareReview() override;

    // The deletion rules' pass in the group's window, before it is shown.
    bool autoDelete(TMatrix& entry, TMResList& matches) override;
    ReviewResult show(TMatrix& entry, TMResList& matches, bool backward) override;
    ReviewCounts finish() override;

    // Called with each new window before it is shown (tests drive it from
    // here).
    std::function<void(TFormCompareImages& window)> onWindow;

private:
    TFormCompareImages& window(TMatrix& entry, const TMResList& matches);

    CompareHost& host_;
    const OptionsSource options_;
    QWidget* owner_;
    std::unique_ptr<TFormCompareImages> window_;
};
