// SPDX-License-Identifier: GPL-3.0-or-later
// The candidates of one result group in the compare window: which one is
// current, moving on when one is dealt with, the strip of previews as
// geometry, and the automatic deletion of near-identical pairs.
//
// Threads: main thread only. The previews are the window's widgets; the
// manager holds them through QObject handles only, so it needs no widgets.
#pragma once

#include "model/Results.h"
#include "review/FileFacts.h"
#include "review/StripLayout.h"

#include <QObject>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct TMatrix;

namespace Reviewing {

class TPairManager;

// One file of a pair: the first file (made by the window) or a candidate
// (made by the manager). The facts are filled by the window when it draws it.
struct TPairItem : FileFacts {
    TPairManager* manager = nullptr; // owner; none for the first file
    TMatrix* other = nullptr;        // the file's entry
    std::int32_t difference = 0;     // against the first file; 101 once deleted or overwritten
    // The candidate's preview in the strip; cleared when the widget goes.
    QPointer<QObject> preview;

    TPairItem() = default;
    TPairItem(const TPairItem&) = delete;
    TPairItem& operator=(const TPairItem&) = delete;
    // Releases the preview (deleteLater: it may be running an event handler).
    ~TPairItem();
};

class TPairManager {
public:
    // Makes the preview of a new item (parented to the window's strip) and
    // wires its click to select(item). Not called when single.
    using PreviewFactory = std::function<QObject*(TPairItem& item)>;
    // Sets or clears the preview's selected mark; on set the preview also
    // brings itself into view.
    using MarkHandler = std::function<void(TPairItem& item, bool selected)>;
    // The current match was removed and none is left (item count).
    using EmptyHandler = std::function<void(std::int32_t itemCount)>;
    using SelectHandler = std::function<void()>;
    using LayoutHandler = std::function<void(const StripLayout& layout)>;

    // single: the group has exactly one match, so no previews and no strip.
    explicit TPairManager(bool single);
    // Deletes the items, last first.
    ~TPairManager();
    TPairManager(const TPairManager&) = delete;
    TPairManager& operator=(const TPairManager&) = delete;

    PreviewFactory createPreview;
    MarkHandler OnMark;
    EmptyHandler OnEmpty;
    SelectHandler OnSelect;
    LayoutHandler OnLayout;

    // Appends an item for the match; makes its preview unless single.
    TPairItem& add(const TMRes& match);

    TPairItem* current() const noexcept;
    // Makes item current (nothing when it already is); an item not in the
    // list leaves none current.
    void select(TPairItem* item);
    void selectFirst();
    // Deletes the current item and selects the next one, or the first other
    // one when it was the last; OnEmpty when none is left. Without a current
    // item it does nothing (OnEmpty with 0 when the list is empty).
    void removeCurrent();
    // Walks the items from the last to the first; each one whose difference
    // is below level becomes current and `action` runs on it (which may
    // removeCurrent).
    void autoDelete(std::int32_t level, const std::function<void(TPairItem& item)>& action);

    // Lays out the strip when it changed, is enabled and not single: hands the
    // geometry to OnLayout and returns it; otherwise nothing.
    std::optional<StripLayout> layout();

    void setMetrics(const StripMetrics& metrics);
    bool enabled() const noexcept { return enabled_; }
    void setEnabled(bool enabled) noexcept { enabled_ = enabled; }
    bool single() const noexcept { return single_; }
    bool dirty() const noexcept { return dirty_; }
    std::size_t count() const noexcept { return items_.size(); }
    TPairItem& item(std::size_t index) const { return *items_.at(index); }
    std::optional<std::size_t> indexOf(const TPairItem* item) const noexcept;

private:
    void mark(TPairItem& item, bool selected);

    std::vector<std::unique_ptr<TPairItem>> items_;
    TPairItem* current_ = nullptr;
    StripMetrics metrics_;
    bool single_;
    bool dirty_ = false;
    bool enabled_ = false;
};

} // namespace Reviewing
