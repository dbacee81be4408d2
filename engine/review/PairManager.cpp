// SPDX-License-Identifier: GPL-3.0-or-later
#include "review/PairManager.h"

namespace Reviewing {

// A preview that is already gone leaves the QPointer null, so there is nothing to release then.
TPairItem::~TPairItem() {
    if (QObject* widget = preview.data()) {
        widget->deleteLater();
    }
}

TPairManager::TPairManager(bool single) : single_(single) {}

// current_ is cleared before any item is freed, so it never points at a deleted item while the
// previews are released.
TPairManager::~TPairManager() {
    current_ = nullptr;
    while (!items_.empty()) {
        items_.pop_back();
    }
}

// The item is appended before createPreview runs, so the factory receives the element that stays
// in the list. The unique_ptr keeps its address stable when the vector grows. dirty_ makes the
// next layout() rebuild the strip.
TPairItem& TPairManager::add(const TMRes& match) {
    auto item = std::make_unique<TPairItem>();
    item->manager = this;
    item->other = match.other;
    item->difference = match.difference;
    TPairItem& added = *item;
    items_.push_back(std::move(item));
    if (!single_ && createPreview) {
        added.preview = createPreview(added);
    }
    dirty_ = true;
    return added;
}

TPairItem* TPairManager::current() const noexcept {
    return current_;
}

std::optional<std::size_t> TPairManager::indexOf(const TPairItem* item) const noexcept {
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].get() == item) {
            return i;
        }
    }
    return std::nullopt;
}

void TPairManager::mark(TPairItem& item, bool selected) {
    if (OnMark && item.preview) {
        OnMark(item, selected);
    }
}

void TPairManager::select(TPairItem* item) {
    // select(nullptr) does not return here: it unmarks the current item, and indexOf(nullptr) then
    // leaves none current.
    if (item != nullptr && item == current_) {
        return;
    }
    if (current_ != nullptr) {
        mark(*current_, false);
    }
    // Any pointer not held in items_, null included, ends with no current item, no layout and no
    // OnSelect.
    if (!indexOf(item)) {
        current_ = nullptr;
        return;
    }
    current_ = item;
    mark(*item, true);
    // This only lays out when something changed since the last layout, for example after add or
    // removeCurrent.
    layout();
    if (OnSelect) {
        OnSelect();
    }
}

void TPairManager::selectFirst() {
    if (!items_.empty()) {
        select(items_.front().get());
    }
}

void TPairManager::removeCurrent() {
    if (items_.empty()) {
        if (OnEmpty) {
            OnEmpty(0);
        }
        return;
    }
    const auto at = indexOf(current_);
    if (!at) {
        return;
    }
    // Example: with 3 items and the current at 1, next is index 2; at 2, next is index 0. A lone
    // item at 0 leaves next null, so OnEmpty(0) follows.
    TPairItem* next = nullptr;
    if (*at + 1 < items_.size()) {
        next = items_[*at + 1].get();
    } else if (*at != 0) {
        next = items_.front().get();
    }
    // Clearing current_ first makes select(next) skip unmarking the erased item.
    current_ = nullptr;
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(*at));
    dirty_ = true;
    if (!items_.empty() && next != nullptr) {
        select(next);
    } else if (OnEmpty) {
        OnEmpty(static_cast<std::int32_t>(items_.size()));
    }
}

void TPairManager::autoDelete(std::int32_t level,
                              const std::function<void(TPairItem& item)>& action) {
    // By position from the end: removing the visited item leaves the ones
    // before it where they were.
    for (std::size_t i = items_.size(); i-- > 0;) {
        // If the action shrank the list to i items or fewer, this position no longer exists and is
        // skipped.
        if (i >= items_.size()) {
            continue;
        }
        TPairItem* item = items_[i].get();
        // Items whose difference is 101 are only taken when level is above 101.
        if (item->difference < level) {
            select(item);
            action(*item);
        }
    }
}

std::optional<StripLayout> TPairManager::layout() {
    // dirty_ stays set while disabled or single, so the first call after enabling still lays out.
    if (!dirty_ || !enabled_ || single_) {
        return std::nullopt;
    }
    dirty_ = false;
    StripLayout result = computeStripLayout(items_.size(), metrics_);
    if (OnLayout) {
        OnLayout(result);
    }
    return result;
}

void TPairManager::setMetrics(const StripMetrics& metrics) {
    metrics_ = metrics;
    dirty_ = true;
}

} // namespace Reviewing
