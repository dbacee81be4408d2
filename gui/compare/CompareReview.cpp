// SPDX-License-Identifier: GPL-3.0-or-later
#include "CompareReview.h"

#include "CompareHost.h"

#include "LanguageWidgets.h"
#include "language/LanguageManager.h"

// Wraps the fixed options in a source that returns the same copy for every group, then delegates
// to the other constructor.
CompareReview::CompareReview(CompareHost& host, CompareOptions options, QWidget* owner)
    : CompareReview(host, OptionsSource([options] { return options; }), owner) {}

CompareReview::CompareReview(CompareHost& host, OptionsSource options, QWidget* owner)
    : host_(host), options_(std::move(options)), owner_(owner) {}

CompareReview::~CompareReview() = default;

TFormCompareImages& CompareReview::window(TMatrix& entry, const TMResList& matches) {
    // The window is made on the first call after construction or finish, with the options read at
    // that moment. It is kept, so autoDelete and show on the same group share it.
    if (!window_) {
        window_ = std::make_unique<TFormCompareImages>(host_, options_(), entry, matches, owner_);
        // Without a language manager instance, the window keeps its untranslated texts.
        if (TLanguageManager* languages = TLanguageManager::instance()) {
            languages->translate(window_.get(), Language::widgetTable());
        }
    }
    return *window_;
}

bool CompareReview::autoDelete(TMatrix& entry, TMResList& matches) {
    return window(entry, matches).runAutoDelete();
}

ReviewResult CompareReview::show(TMatrix& entry, TMResList& matches, bool /*backward*/) {
    TFormCompareImages& form = window(entry, matches);
    if (onWindow) {
        onWindow(form);
    }
    // The host hears true before the modal loop starts and false once exec returns, whatever the
    // person chose.
    host_.reviewShowing(true);
    form.exec();
    host_.reviewShowing(false);
    return form.result();
}

ReviewCounts CompareReview::finish() {
    ReviewCounts counts;
    if (window_) {
        // Counts are read before reset destroys the window; without a window, default counts are
        // returned.
        counts = window_->counts();
        window_.reset();
    }
    return counts;
}
