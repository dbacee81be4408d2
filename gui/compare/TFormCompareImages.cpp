// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFormCompareImages.h"

#include "CompareControls.h"
#include "CompareHost.h"
#include "FullSizeViews.h"

#include "Files/FileOps.h"
#include "Files/ShellExecute.h"
#include "components/ReadableColour.h"
#include "defines/Paths.h"
#include "defines/Texts.h"
#include "language/Text.h"
#include "language/TextIds.h"
#include "review/MenuCaption.h"
#include "search/FastStep.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QWheelEvent>

namespace {

// Indices into views_ and ui_->side: First is the left side with the group's first file, Candidate
// the right side with the current candidate.
constexpr int First = 0;
constexpr int Candidate = 1;

} // namespace

TFormCompareImages::TFormCompareImages(CompareHost& host, const CompareOptions& options,
                                       TMatrix& first, const TMResList& candidates, QWidget* parent)
    : QDialog(parent), host_(host), options_(options), ui_(std::make_unique<Controls>()) {
    views_[First] = std::make_unique<SideView>();
    views_[Candidate] = std::make_unique<SideView>();
    buildLayout();
    buildMenus();
    const SideControls& left = ui_->side[First];
    const SideControls& right = ui_->side[Candidate];
    fullViews_ = std::make_unique<FullSizeViews>(
        std::array<FullSizeViews::View, 2>{{{left.scroll, left.full}, {right.scroll, right.full}}},
        QPixmap::fromImage(placeholderPicture(QSize(64, 64), *style())),
        [this](const QString& line) { host_.logLine(line); });
    // With at most one candidate the manager is made single, so the strip of previews is not used.
    buildCandidates(candidates.size() <= 1);

    // The first file gets an item of its own outside the manager, so deleting candidates never
    // removes it.
    firstItem_ = std::make_unique<Reviewing::TPairItem>();
    firstItem_->other = &first;
    host_.inform(fillIn(languageText(TextId::LoadingFirstImage), {nameOf(first.path())}));
    drawSide(First);
    addCandidates(candidates);
    // After the previews exist, so that they too report keys and clicks.
    wireButtons();
    // The window stays narrow until it is shown with its strip.
    setFixedSize(ClientWidth, ClientHeight);
}

TFormCompareImages::~TFormCompareImages() {
    // fullViews_ goes first, while the controls it was given still exist.
    fullViews_.reset();
    // The previews go with the strip; the items must not outlive the window.
    candidates_.reset();
}

void TFormCompareImages::wireButtons() {
    Controls& ui = *ui_;
    // Each button paired with the action perform runs for it; the popup menu and the keys reach
    // the same actions through perform.
    const std::pair<QPushButton*, CompareAction> buttons[] = {
        {ui.delete1, CompareAction::DeleteFirst},     {ui.delete2, CompareAction::DeleteCandidate},
        {ui.swap1, CompareAction::SwapOntoCandidate}, {ui.swap2, CompareAction::SwapOntoFirst},
        {ui.deleteAll, CompareAction::DeleteBoth},    {ui.sao, CompareAction::SemiAutomated},
        {ui.fastStep, CompareAction::FastStep},       {ui.next, CompareAction::Next},
        {ui.previous, CompareAction::Previous},
    };
    for (const auto& [button, action] : buttons) {
        // The init-capture copies the structured binding into the lambda, since the binding itself
        // cannot be captured in C++17.
        connect(button, &QPushButton::clicked, this, [this, action = action] { perform(action); });
    }
    connect(ui.abort, &QPushButton::clicked, this, [this] { end(ReviewResult::Abort); });
    connect(ui.small, &QPushButton::clicked, this, [this] { setFullMode(false); });
    connect(ui.full, &QPushButton::clicked, this, [this] { setFullMode(true); });

    // The window sees keys and clicks before its controls.
    const QList<QWidget*> children = findChildren<QWidget*>();
    for (QWidget* child : children) {
        child->installEventFilter(this);
    }
    installEventFilter(this);
}

ReviewCounts TFormCompareImages::counts() const {
    return {counters_.deletedCount, counters_.autoDeletedCount, counters_.swappedCount};
}

void TFormCompareImages::end(ReviewResult result) {
    // end runs at most once, so a second ending (a key served during a file operation, say) cannot
    // overwrite result_ or emit reviewEnded twice.
    if (ended_) {
        return;
    }
    ended_ = true;
    result_ = result;
    // done comes before the signal, so listeners of reviewEnded find the window already hidden.
    done(static_cast<int>(result));
    emit reviewEnded(result);
}

void TFormCompareImages::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show prepares the window; later shows leave the selection and strip as they
    // are.
    if (activated_) {
        return;
    }
    activated_ = true;
    if (QWidget* owner = parentWidget()) {
        // Centred over the owner, as far as the strip outside the client
        // area allows.
        move(owner->x() + (owner->width() + 2 - ui_->scroller->x()) / 2, y());
    }
    if (!views_[First]->drawOk) {
        // The first file is gone: nothing to review.
        QTimer::singleShot(0, this, [this] { end(ReviewResult::Next); });
        return;
    }
    candidates_->setEnabled(true);
    candidates_->selectFirst();
    candidates_->layout();
}

void TFormCompareImages::reject() {
    // Escape does nothing: the window ends through its buttons only.
}

void TFormCompareImages::closeEvent(QCloseEvent* event) {
    // Closed by the desktop: go on without declaring anything.
    event->ignore();
    end(ReviewResult::Closed);
}

void TFormCompareImages::keyPressEvent(QKeyEvent* event) {
    const CompareAction action = actionOfKey(event->key(), event->modifiers());
    if (action == CompareAction::None) {
        QDialog::keyPressEvent(event);
        return;
    }
    event->accept();
    perform(action);
}

bool TFormCompareImages::eventFilter(QObject* watched, QEvent* event) {
    // Accepting ShortcutOverride makes Qt deliver the key as a KeyPress instead of firing a
    // shortcut, which the KeyPress branch below then turns into an action.
    if (event->type() == QEvent::ShortcutOverride) {
        // The window's keys win over shortcuts (F1 would otherwise be help).
        auto* key = static_cast<QKeyEvent*>(event);
        if (actionOfKey(key->key(), key->modifiers()) != CompareAction::None) {
            event->accept();
            return true;
        }
        return false;
    }
    // Only wheel events on the window itself are routed, and only while the full-size views are
    // shown; a false return lets the event go on as usual.
    if (event->type() == QEvent::Wheel && watched == this && fullMode_) {
        return fullViews_->routeWheel(static_cast<QWheelEvent*>(event));
    }
    // Keys reach the window's actions from any filtered child, so a focused button or preview does
    // not swallow them.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const CompareAction action = actionOfKey(key->key(), key->modifiers());
        if (action != CompareAction::None) {
            perform(action);
            return true;
        }
        return false;
    }
    const Controls& ui = *ui_;
    for (int side = First; side <= Candidate; ++side) {
        const SideControls& controls = ui.side[static_cast<std::size_t>(side)];
        // Any of the side's picture widgets counts: thumbnail, full-size label, panel or the
        // scroll area's viewport.
        const bool picture = watched == controls.small || watched == controls.full ||
                             watched == controls.panel || watched == controls.scroll->viewport();
        if (event->type() == QEvent::MouseButtonDblClick && picture) {
            openSide(side);
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint where = mouse->globalPosition().toPoint();
            if (picture && mouse->button() == Qt::RightButton) {
                // A right click opens the side's popup menu; with Ctrl held it opens the file menu
                // instead.
                popupMenu(side, where, mouse->modifiers().testFlag(Qt::ControlModifier));
                return true;
            }
            if (watched == controls.icon && mouse->button() == Qt::LeftButton) {
                popupMenu(side, where, false);
                return true;
            }
            const Reviewing::TPairItem* shown = item(side);
            // A left click on the path label opens the folder of the shown file, and only when
            // there is a path.
            if (watched == controls.path && mouse->button() == Qt::LeftButton && shown != nullptr &&
                !shown->path.isEmpty()) {
                ShellExecuteThreaded(dirOf(shown->path));
                return true;
            }
        }
        if (watched == controls.path &&
            (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
            // The path label takes the hover colour while the mouse is over it and the link colour
            // once it leaves, like a link.
            Readable::setTextColour(controls.path, event->type() == QEvent::Enter
                                                       ? Readable::linkHoverColour()
                                                       : Readable::linkColour());
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormCompareImages::perform(CompareAction action) {
    // After the review ended, buttons and keys still queued do nothing.
    if (ended_) {
        return;
    }
    try {
        switch (action) {
        case CompareAction::None:
            break;
        case CompareAction::DeleteFirst:
            deleteFirst();
            break;
        case CompareAction::DeleteCandidate:
            deleteCandidate();
            break;
        case CompareAction::SwapOntoCandidate:
            overwrite(true);
            break;
        case CompareAction::SwapOntoFirst:
            overwrite(false);
            break;
        case CompareAction::DeleteBoth:
            deleteBoth();
            break;
        case CompareAction::FastStep:
            fastStep();
            break;
        case CompareAction::Next:
            end(ReviewResult::Next);
            break;
        case CompareAction::Previous:
            end(ReviewResult::Previous);
            break;
        case CompareAction::SemiAutomated:
            semiAutomated();
            break;
        }
    } catch (const Threads::Exception& error) {
        host_.reportError(error);
    }
}

bool TFormCompareImages::runAutoDelete() {
    const auto action = [this](Reviewing::TPairItem&) {
        // The rules need the facts of both pictures, and "Identical" their
        // checksums: wait for what is still being read.
        settlePicture(First);
        settlePicture(Candidate);
        Reviewing::TPairItem* candidate = candidates_->current();
        // settlePicture serves events while it waits, so the review may have ended or the
        // candidate been removed in the meantime.
        if (candidate == nullptr || ended_) {
            return;
        }
        Reviewing::settleIdentity(*firstItem_, *candidate);
        evaluateRules();
        semiAutomated();
    };
    try {
        return Reviewing::runAutoDeletePass(*candidates_, options_.autoDeleteLevel, action,
                                            counters_,
                                            [this] { return firstItem_->other->valid != 0; });
    } catch (const Threads::Exception& error) {
        host_.reportError(error);
        // After a failed delete the pass ends; something is left to show only when candidates
        // remain and the first file still exists.
        return candidates_->count() > 0 && firstItem_->other->valid != 0;
    }
}

void TFormCompareImages::semiAutomated() {
    // Works while the button is disabled; then nothing was picked.
    switch (Reviewing::saoAction(decision_.target, firstItem_->other->valid != 0)) {
    case Reviewing::SaoAction::DeleteFirst:
        deleteFirst();
        break;
    case Reviewing::SaoAction::DeleteCandidate:
        deleteCandidate();
        break;
    case Reviewing::SaoAction::Nothing:
        break;
    }
}

void TFormCompareImages::deleteSide(int index) {
    const QString path = item(index)->other->path();
    // The panel names the file before removal starts, because removeFile may take time while
    // events are served.
    host_.inform(fillIn(languageText(TextId::DeletedFile), {nameOf(path)}));
    try {
        FileOps::removeFile(path, options_.useRecycleBin, options_.syscalls);
    } catch (const Threads::Exception& error) {
        // The panel must not go on saying the file was deleted.
        host_.inform(visibleText(nameOf(path)) + QStringLiteral(": ") + error.innerMessage());
        throw;
    }
    // Reached only when removeFile returned; a failure rethrows above, so the side is not marked,
    // logged or counted.
    markDeleted(index);
}

void TFormCompareImages::markDeleted(int index) {
    Reviewing::TPairItem& side = *item(index);
    side.other->valid = 0;
    // GoneDifference (101) tells later code that the item's file no longer exists.
    side.difference = GoneDifference;
    // The log gets the full path, the panel only the name.
    host_.logLine(fillIn(languageText(TextId::DeletedFile), {side.other->path()}));
    ++counters_.deletedCount;
}

void TFormCompareImages::deleteFirst() {
    deleteSide(First);
    // Without its first file the group has nothing to compare, so the review ends.
    end(ReviewResult::Closed);
}

void TFormCompareImages::deleteCandidate() {
    if (candidates_->current() == nullptr) {
        return;
    }
    deleteSide(Candidate);
    // Removing the last candidate makes the manager call OnEmpty, which ends the review as Closed.
    candidates_->removeCurrent();
}

void TFormCompareImages::deleteBoth() {
    // A failure here propagates to perform, so neither the candidate is touched nor the review
    // ended.
    deleteSide(First);
    if (candidates_->current() != nullptr) {
        try {
            deleteSide(Candidate);
        } catch (const Threads::Exception& error) {
            // The first file is gone already, so the group is over either way.
            host_.reportError(error);
        }
    }
    end(ReviewResult::Closed);
}

void TFormCompareImages::overwrite(bool ontoCandidate) {
    Reviewing::TPairItem* candidate = candidates_->current();
    if (candidate == nullptr) {
        // With no candidate left there is nothing to overwrite, so the review ends instead.
        end(ReviewResult::Closed);
        return;
    }
    const QString firstPath = firstItem_->other->path();
    const QString candidatePath = candidate->other->path();
    // ontoCandidate moves the first file over the candidate's path; otherwise the candidate is
    // moved over the first file's path.
    const QString& target = ontoCandidate ? candidatePath : firstPath;
    const QString& source = ontoCandidate ? firstPath : candidatePath;
    try {
        const QString text =
            fillIn(languageText(TextId::Overwritten), {nameOf(target), nameOf(source)});
        host_.inform(text);
        FileOps::moveFileOver(source, target, options_.syscalls);
        host_.logLine(text);
    } catch (const Threads::Exception& error) {
        host_.logLine(QStringLiteral("Failed to swap"));
        host_.logLine(error.message() + QStringLiteral(": ") + error.innerMessage());
        // A failed move is only logged and the window stays open; no item is marked and nothing is
        // counted.
        return;
    }
    // The first file's item is marked gone in both directions; the candidate's item only when it
    // was the one overwritten.
    firstItem_->other->valid = 0;
    firstItem_->difference = GoneDifference;
    if (ontoCandidate) {
        candidate->other->valid = 0;
        candidate->difference = GoneDifference;
    }
    ++counters_.swappedCount;
    end(ReviewResult::Closed);
}

void TFormCompareImages::fastStep() {
    const Reviewing::TPairItem* candidate = candidates_->current();
    if (candidate != nullptr &&
        seriesKey(candidate->other->path()) == seriesKey(firstItem_->other->path())) {
        end(ReviewResult::FastStep);
        return;
    }
    end(ReviewResult::Next);
}

void TFormCompareImages::openSide(int index) {
    const Reviewing::TPairItem* shown = item(index);
    if (shown == nullptr) {
        return;
    }
    // The movie flag goes with the path so the host can open a movie differently from a picture.
    host_.openFile(OpenFileRequest{shown->other->path(), shown->other->movie != 0});
}

void TFormCompareImages::updateFullButton() {
    if (fullMode_) {
        return;
    }
    // Worth it only when a picture is larger than its view; until the sizes
    // are known it is offered.
    bool known = true;
    bool larger = false;
    for (int side = First; side <= Candidate; ++side) {
        const Reviewing::TPairItem* shown = item(side);
        const SideView& view = *views_[static_cast<std::size_t>(side)];
        if (shown == nullptr || !view.pictureDone) {
            known = false;
            continue;
        }
        const QSize box = ui_->side[static_cast<std::size_t>(side)].scroll->contentsRect().size();
        larger = larger || shown->width > box.width() || shown->height > box.height();
    }
    ui_->full->setEnabled(larger || !known);
}

void TFormCompareImages::setFullMode(bool full) {
    Controls& ui = *ui_;
    // Full mode needs a candidate; without one the window goes back to the thumbnail panels even
    // when full mode was asked for.
    if (!full || candidates_->current() == nullptr) {
        fullMode_ = false;
        ui.small->setEnabled(false);
        for (const SideControls& side : ui.side) {
            side.panel->show();
            side.scroll->hide();
        }
        updateFullButton();
        return;
    }
    fullMode_ = true;
    ui.small->setEnabled(true);
    ui.full->setEnabled(false);
    for (const SideControls& side : ui.side) {
        side.panel->hide();
    }
    // Both pictures are loaded only when one is still missing; otherwise the scroll areas are
    // shown at once.
    if (!fullViews_->allLoaded()) {
        // The window stays up while both pictures load on workers: hiding a
        // modal window would end its review.
        host_.inform(languageText(TextId::LoadingFullSize));
        const QString firstPath = firstItem_->other->path();
        const QString candidatePath = candidates_->current()->other->path();
        // The wait cursor covers only the load, and is restored before the checks below whichever
        // way they go.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        fullViews_->loadMissing({firstPath, candidatePath}, QString());
        QApplication::restoreOverrideCursor();
        // Keys served meanwhile may have ended the review or shown another
        // candidate, which went back to the thumbnails.
        if (ended_ || !fullMode_ || !fullViews_->allLoaded()) {
            return;
        }
        // Tooltips are set only after a load done here, so they describe the pair that was just
        // loaded.
        for (int side = First; side <= Candidate; ++side) {
            const Reviewing::TPairItem& shown = *item(side);
            ui.side[static_cast<std::size_t>(side)].full->setToolTip(
                fillIn(languageText(TextId::FileInformation),
                       {visibleText(nameOf(shown.path)), visibleText(dirOf(shown.path)),
                        sizeText(shown.fileSize), QString::number(shown.width),
                        QString::number(shown.height)}));
        }
    }
    for (const SideControls& side : ui.side) {
        side.scroll->show();
    }
}
