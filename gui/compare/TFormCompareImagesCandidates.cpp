// SPDX-License-Identifier: GPL-3.0-or-later
// The compare window's candidates: the pair manager with its strip of
// previews, choosing a candidate, and the menus of a side's file.
#include "CompareControls.h"
#include "CompareHost.h"
#include "TFormCompareImages.h"

#include "language/Text.h"
#include "language/TextIds.h"
#include "review/TFrmPreview.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

namespace {

// Indices of the two sides: First is the left side, Candidate the right, as in the window's other
// file.
constexpr int First = 0;
constexpr int Candidate = 1;

// Maps a side index onto the popup's side: First to Left, anything else to Right.
CtxPopup::Side popupSide(int side) {
    return side == First ? CtxPopup::Side::Left : CtxPopup::Side::Right;
}

// Maps the popup's side back: Left to First, any other side to Candidate.
int sideOf(CtxPopup::Side side) {
    return side == CtxPopup::Side::Left ? First : Candidate;
}

} // namespace

TFormCompareImages::Menus::Menus(QWidget* window)
    : fileMenuHost(window), fileMenu(fileMenuHost),
      // The window owns the menu as its Qt parent.
      popup(std::make_unique<CtxPopup>(window, icons, fileMenu).release()) {}

void TFormCompareImages::buildMenus() {
    menus_ = std::make_unique<Menus>(this);
    menus_->fileMenu.setAlternateProgram(options_.alternateProgram);
    CtxPopup& popup = *menus_->popup;
    connect(&popup, &CtxPopup::openRequested, this,
            [this](CtxPopup::Side side) { openSide(sideOf(side)); });
    // Menu commands go through perform, so they are ignored after the review ended and their
    // failures are reported like those of the buttons.
    connect(&popup, &CtxPopup::deleteRequested, this, [this](CtxPopup::Side side) {
        perform(sideOf(side) == First ? CompareAction::DeleteFirst
                                      : CompareAction::DeleteCandidate);
    });
    connect(&popup, &CtxPopup::deleteBothRequested, this,
            [this] { perform(CompareAction::DeleteBoth); });
    // "Overwrite other with this file".
    connect(&popup, &CtxPopup::swapRequested, this, [this](CtxPopup::Side side) {
        // The popup's swap on a side overwrites the other side with it: from the left it is
        // SwapOntoCandidate, from the right SwapOntoFirst.
        perform(sideOf(side) == First ? CompareAction::SwapOntoCandidate
                                      : CompareAction::SwapOntoFirst);
    });
    connect(&menus_->fileMenu, &TFilePopupMenu::fileTrashed, this,
            [this](const QString& path) { fileTrashed(path); });
}

void TFormCompareImages::buildCandidates(bool single) {
    candidates_ = std::make_unique<Reviewing::TPairManager>(single);
    Reviewing::TPairManager& manager = *candidates_;
    Controls& ui = *ui_;
    // The manager's count argument is ignored: an empty list always ends the review as Closed.
    manager.OnEmpty = [this](std::int32_t) { end(ReviewResult::Closed); };
    manager.OnSelect = [this] { displayCandidate(); };
    manager.createPreview = [this](Reviewing::TPairItem& item) -> QObject* {
        // The strip owns the preview; the item lets it go when it goes.
        auto* preview =
            std::make_unique<TFrmPreview>(ui_->strip, menus_->icons, item.other->path(), QPixmap())
                .release();
        preview->show();
        // The click captures the file's entry and searches the items again, since indices shift as
        // candidates are removed.
        connect(preview, &TFrmPreview::clicked, this, [this, entry = item.other] {
            for (std::size_t n = 0; n < candidates_->count(); ++n) {
                if (candidates_->item(n).other == entry) {
                    candidates_->select(&candidates_->item(n));
                }
            }
        });
        return preview;
    };
    // Marks the preview as selected or not and scrolls the strip to the selected one; an item
    // without a preview is skipped.
    manager.OnMark = [this](Reviewing::TPairItem& item, bool selected) {
        auto* preview = qobject_cast<TFrmPreview*>(item.preview.data());
        if (preview == nullptr) {
            return;
        }
        preview->setSelected(selected);
        if (selected) {
            ui_->scroller->ensureWidgetVisible(preview, 0, 4);
        }
    };
    manager.OnLayout = [this](const Reviewing::StripLayout& layout) {
        Controls& controls = *ui_;
        // The preview of a removed candidate is deleted later; it goes out
        // of sight now.
        for (TFrmPreview* preview : controls.strip->findChildren<TFrmPreview*>()) {
            preview->hide();
        }
        int bottom = 0;
        for (std::size_t n = 0; n < layout.places.size() && n < candidates_->count(); ++n) {
            auto* preview = qobject_cast<QWidget*>(candidates_->item(n).preview.data());
            if (preview != nullptr) {
                preview->move(layout.places[n].left, layout.places[n].top);
                preview->show();
                // bottom ends as the lower edge of the last placed preview, which sets the strip's
                // height with a 4-pixel margin.
                bottom = layout.places[n].top + preview->height();
            }
        }
        if (layout.stripVisible) {
            const int frame = controls.scroller->frameWidth() * 2;
            const int bar = controls.scroller->verticalScrollBar()->sizeHint().width();
            controls.strip->resize(layout.stripClientWidth, bottom + 4);
            // Example: bottom 600 with a 500-high scroller and a 4-pixel frame gives 604 > 496, so
            // the scroll bar's width is added to both the scroller and the window.
            const bool scrolls = bottom + 4 > controls.scroller->height() - frame;
            controls.scroller->resize(layout.stripClientWidth + frame + (scrolls ? bar : 0),
                                      controls.scroller->height());
            setFixedSize(layout.ownerClientWidth + (scrolls ? bar : 0), height());
        } else {
            setFixedSize(layout.ownerClientWidth, height());
        }
        controls.scroller->setVisible(layout.stripVisible);
    };
    Reviewing::StripMetrics metrics;
    metrics.previewWidth = TFrmPreview::FrameSize;
    metrics.previewHeight = TFrmPreview::FrameSize;
    // The strip is placed from the scroller's position and frame as the layout built them, so
    // buildLayout must run first.
    metrics.stripLeft = ui.scroller->x();
    metrics.stripFrame = ui.scroller->frameWidth() * 2;
    manager.setMetrics(metrics);
}

void TFormCompareImages::addCandidates(const TMResList& candidates) {
    // n counts from 1 for the message; handedOver_ keeps each entry in the order given, for
    // currentCandidate and selectCandidate.
    for (std::size_t n = 1; n <= candidates.size(); ++n) {
        const TMRes& match = candidates[n - 1];
        host_.inform(fillIn(languageText(TextId::LoadingThumbnail), {QString::number(n)}));
        Reviewing::TPairItem& added = candidates_->add(match);
        added.difference = match.difference;
        handedOver_.push_back(match.other);
    }
}

// The current item is found by its entry pointer in handedOver_, so the index refers to the list
// handed over even after removals.
std::optional<std::size_t> TFormCompareImages::currentCandidate() const {
    const Reviewing::TPairItem* current = candidates_->current();
    if (current == nullptr) {
        return std::nullopt;
    }
    for (std::size_t index = 0; index < handedOver_.size(); ++index) {
        if (handedOver_[index] == current->other) {
            return index;
        }
    }
    return std::nullopt;
}

std::size_t TFormCompareImages::candidatesLeft() const {
    return candidates_->count();
}

void TFormCompareImages::selectCandidate(std::size_t index) {
    if (index >= handedOver_.size()) {
        return;
    }
    // Looks the entry up among the candidates still present; a deleted one matches nothing and
    // nothing is selected.
    for (std::size_t n = 0; n < candidates_->count(); ++n) {
        if (candidates_->item(n).other == handedOver_[index]) {
            candidates_->select(&candidates_->item(n));
        }
    }
}

void TFormCompareImages::popupMenu(int side, const QPoint& where, bool fileMenu) {
    const Reviewing::TPairItem* shown = item(side);
    // No menu is shown for a side without an item or without a path.
    if (shown == nullptr || shown->path.isEmpty()) {
        return;
    }
    if (fileMenu) {
        menus_->fileMenu.showShellMenu({shown->path}, where);
    } else {
        menus_->popup->popup(popupSide(side), shown->path, where);
    }
}

void TFormCompareImages::fileTrashed(const QString& path) {
    // The file menu moved a file of the pair to the trash: the same as
    // deleting it here, without deleting again.
    for (int side = First; side <= Candidate; ++side) {
        const Reviewing::TPairItem* shown = item(side);
        if (shown == nullptr || shown->path != path) {
            continue;
        }
        markDeleted(side);
        if (side == First) {
            end(ReviewResult::Closed);
        } else {
            // The candidate leaves the strip as after deleteCandidate, with no second FileOps
            // removal.
            candidates_->removeCurrent();
        }
        return;
    }
}
