// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing a side of the compare window: the thumbnail with its caption box,
// the file's icon and facts, their colours, and the deletion rules' choice.
#include "CompareControls.h"
#include "CompareHost.h"
#include "FullSizeViews.h"
#include "PictureLoad.h"
#include "TFormCompareImages.h"

#include "components/ReadableColour.h"
#include "defines/FileTime.h"
#include "defines/Paths.h"
#include "defines/Texts.h"
#include "language/Text.h"
#include "language/TextIds.h"
#include "review/DeletionRules.h"
#include "review/FileFacts.h"
#include "review/MenuCaption.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QThreadPool>
#include <QToolTip>

#include <algorithm>

namespace {

// Side index 0: the fixed first file, held in firstItem_. It indexes views_ and ui_->side.
constexpr int First = 0;
// Side index 1: whatever candidates_ currently points at, which may be none.
constexpr int Candidate = 1;

// A path shortened from the left, folder by folder, until it fits width:
// "/a/b/c/d.jpg" becomes ".../c/d.jpg".
QString shortenedPath(const QString& path, const QFontMetrics& metrics, int width) {
    // Starts as the whole path, which is returned unchanged when it already fits.
    QString text = path;
    int cut = 0;
    while (metrics.horizontalAdvance(text) > width) {
        // The search starts after the previous cut, so the leading "/" at 0 is never a cut point.
        // For "/a/b/c/d.jpg" the cuts are at 2 (".../b/c/d.jpg") and then 4 (".../c/d.jpg").
        const int next = path.indexOf(QLatin1Char('/'), cut + 1);
        // No "/" left: the last text is returned even if it is still wider than width. A text
        // without any "/" comes back whole.
        if (next < 0) {
            break;
        }
        cut = next;
        text = QStringLiteral("...") + path.mid(cut);
    }
    return text;
}

} // namespace

// Light grey image of box's size with the critical-message icon centred, framed by a one-pixel
// grey border.
QImage placeholderPicture(QSize box, const QStyle& style) {
    QImage image(box, QImage::Format_RGB32);
    image.fill(QColor(224, 224, 224));
    QPainter painter(&image);
    // The icon is at most 64 px and never larger than the box. For a 351x343 box it is 64 px,
    // drawn at (143, 139).
    const int side = std::min({box.width(), box.height(), 64});
    const QPixmap icon = style.standardIcon(QStyle::SP_MessageBoxCritical).pixmap(side, side);
    painter.drawPixmap((box.width() - icon.width()) / 2, (box.height() - icon.height()) / 2, icon);
    painter.setPen(QColor(128, 128, 128));
    // Shrinking by one pixel keeps the right and bottom border lines inside the image.
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

namespace {

// The fixed colour of a fact; invalid for the palette's own text colour.
QColor factColour(Reviewing::FactColour colour) {
    const auto rgb = [](Reviewing::Rgb value) {
        return QColor(value.red, value.green, value.blue);
    };
    switch (colour) {
    case Reviewing::FactColour::Equal:
        return rgb(Reviewing::EqualRgb);
    case Reviewing::FactColour::Larger:
        return rgb(Reviewing::LargerRgb);
    case Reviewing::FactColour::Normal:
        break;
    }
    return {};
}

} // namespace

Reviewing::TPairItem* TFormCompareImages::item(int side) const {
    // The candidate side can return null, so callers that dereference it need a current candidate.
    return side == First ? firstItem_.get() : candidates_->current();
}

void TFormCompareImages::displayCandidate() {
    Reviewing::TPairItem* current = candidates_->current();
    // Without a current candidate nothing is drawn and the old drawing stays.
    if (current == nullptr) {
        return;
    }
    if (candidates_->enabled()) {
        host_.inform(fillIn(languageText(TextId::LoadingFile), {nameOf(current->other->path())}));
    }
    // Leaves the full-size view before redrawing, so the thumbnail panel is the one that shows the
    // new file.
    setFullMode(false);
    // A negative difference leaves the previous text in compLabel.
    if (current->difference >= 0) {
        ui_->compLabel->setText(QString::number(current->difference));
    }
    // Only the candidate side is redrawn; the first side keeps its drawing.
    drawSide(Candidate);
}

// Empties everything a side shows, so nothing of the previous file survives a drawing that fails.
void TFormCompareImages::clearSide(int index) {
    const SideControls& controls = ui_->side[static_cast<std::size_t>(index)];
    controls.small->clear();
    controls.small->setToolTip({});
    controls.group->setTitle({});
    for (QLabel* label : {controls.path, controls.size, controls.dimensions, controls.crc,
                          controls.type, controls.modified, controls.icon}) {
        label->clear();
    }
    controls.icon->setAccessibleName({});
}

void TFormCompareImages::drawSide(int index) {
    SideView& view = *views_[static_cast<std::size_t>(index)];
    Reviewing::TPairItem& side = *item(index);
    const SideControls& controls = ui_->side[static_cast<std::size_t>(index)];
    // A new ticket makes any thumbnail or hash answer still on its way for this side stale; both
    // answers compare tickets.
    ++view.ticket;
    view.hash.reset();
    fullViews_->reset(index);
    // Both stay false until showThumbnail answers for this ticket. pictureKnown gates the
    // dimensions and type labels.
    view.pictureDone = false;
    view.pictureKnown = false;
    clearSide(index);

    // Facts of an earlier drawing no longer hold: the file may have changed.
    static_cast<Reviewing::FileFacts&>(side) = Reviewing::FileFacts{};
    // drawOk decides later whether size, date and rule evaluation are used at all.
    view.drawOk = Reviewing::readAttributes(side.other->path(), side);
    if (!view.drawOk) {
        // Gone, unreadable or on a volume no longer there: the placeholder
        // and the name say which file, the facts stay empty.
        side.path = side.other->path();
        // Called directly with the current ticket and ok false. This draws the placeholder, a
        // path-only hint, and labels with no size or date. No hash job and no icon are started.
        showThumbnail(index, view.ticket, QImage(), 0, 0, QString(), false);
        return;
    }
    fillLabels(index);
    view.hash = std::make_unique<Reviewing::FileHashJob>(
        side.path, [this, index, ticket = view.ticket](const QString&, const QString& text) {
            // An answer for an earlier drawing of this side is dropped.
            if (ticket != views_[static_cast<std::size_t>(index)]->ticket) {
                return;
            }
            // The candidate may have gone since the job started; then the hash is not stored.
            if (Reviewing::TPairItem* answered = item(index)) {
                Reviewing::takeHash(*answered, text);
                // Refreshes the CRC label, and with it the tints and rules that compare hashes.
                fillLabels(index);
            }
        });

    const QFileInfo info(side.path);
    const QPixmap icon = QFileIconProvider().icon(info).pixmap(32, 32);
    controls.icon->setPixmap(icon);
    // The icon opens the file's menu: a screen reader names it after the file.
    controls.icon->setAccessibleName(nameOf(side.path));

    // The thumbnail is made on a worker; the answer carries the request's
    // ticket so that an answer for a candidate no longer shown is dropped.
    const QSize box = controls.small->size() - QSize(2, 2);
    // If the window is destroyed before the worker finishes, the queued answer finds this null and
    // does nothing.
    const QPointer<TFormCompareImages> window(this);
    const quint64 ticket = view.ticket;
    const QString path = side.path;
    // Everything the worker needs is captured by value; it touches no widget.
    pictureLoads().start([window, index, ticket, path, box] {
        PictureLoad load = loadThumbnailPicture(path, box);
        // Queued on qApp, the answer runs in the main thread's event loop, where the widgets may
        // be used.
        QMetaObject::invokeMethod(
            qApp,
            [window, index, ticket, load = std::move(load)] {
                if (window) {
                    window->showThumbnail(index, ticket, load.image, load.width, load.height,
                                          load.typeText, load.code == 0);
                }
            },
            Qt::QueuedConnection);
    });
}

// Waits in a nested event loop until showThumbnail for this side quits it. It returns at once when
// the picture is already done, or when a wait for this side is already running.
void TFormCompareImages::settlePicture(int index) {
    SideView& view = *views_[static_cast<std::size_t>(index)];
    if (view.pictureDone || view.waiting != nullptr) {
        return;
    }
    QEventLoop loop;
    view.waiting = &loop;
    loop.exec();
    view.waiting = nullptr;
}

void TFormCompareImages::showThumbnail(int index, quint64 ticket, const QImage& image, int width,
                                       int height, const QString& typeText, bool ok) {
    SideView& view = *views_[static_cast<std::size_t>(index)];
    Reviewing::TPairItem* side = item(index);
    // Stale answers, and answers for a candidate side with no current item, change nothing.
    if (ticket != view.ticket || side == nullptr) {
        return;
    }
    const SideControls& controls = ui_->side[static_cast<std::size_t>(index)];
    view.pictureDone = true;
    view.pictureKnown = ok;
    // Only a successful load overwrites width, height and type. After a failure those facts keep
    // the values reset in drawSide.
    if (ok) {
        side->width = width;
        side->height = height;
        side->typeText = typeText;
    }

    // The canvas covers the whole label. The picture or placeholder is centred on the window
    // colour.
    const QSize client = controls.small->size();
    QImage canvas(client, QImage::Format_RGB32);
    canvas.fill(palette().color(QPalette::Window));
    const QImage picture = ok ? image : placeholderPicture(client - QSize(2, 2), *style());
    QPainter painter(&canvas);
    painter.drawImage((client.width() - picture.width()) / 2,
                      (client.height() - picture.height()) / 2, picture);
    if (ok) {
        // The caption box in the bottom-right corner: format, size, scale.
        const double scale = width > 0 ? 100.0 * image.width() / width : 0.0;
        const QString caption = QStringLiteral("%1 - %2 x %3 px (~%4%)")
                                    .arg(typeText)
                                    .arg(width)
                                    .arg(height)
                                    .arg(scale, 0, 'f', 2);
        const QFontMetrics metrics(font());
        // The box is the text plus 12 px each way, placed so its right and bottom edges meet the
        // canvas edges.
        const QRect box(client.width() - metrics.horizontalAdvance(caption) - 12,
                        client.height() - metrics.height() - 12,
                        metrics.horizontalAdvance(caption) + 12, metrics.height() + 12);
        // Drawn in the hint colours so the caption reads like a tooltip in any theme.
        const QPalette tips = QToolTip::palette();
        painter.fillRect(box, tips.color(QPalette::ToolTipBase));
        painter.setPen(tips.color(QPalette::ToolTipText));
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.drawText(box, Qt::AlignCenter, caption);
    }
    // The painter must finish before the canvas is turned into a pixmap.
    painter.end();
    controls.small->setPixmap(QPixmap::fromImage(canvas));
    if (view.drawOk) {
        // The leading "!" marks a file hint; the accessibility follower strips it when copying the
        // hint into the name.
        controls.small->setToolTip(
            QStringLiteral("!") +
            fillIn(languageText(TextId::FileInformation),
                   {visibleText(nameOf(side->path)), visibleText(dirOf(side->path)),
                    sizeText(side->fileSize), QString::number(side->width),
                    QString::number(side->height)}));
    } else {
        controls.small->setToolTip(QStringLiteral("!") + visibleText(side->path));
    }
    // Labels are refilled now that pictureKnown may have changed, which also re-runs tints and
    // rules.
    fillLabels(index);
    updateFullButton();
    // Wakes a settlePicture waiting on this side.
    if (view.waiting != nullptr) {
        view.waiting->quit();
    }
}

// Called after the attributes are read, after the hash arrives and after the thumbnail arrives.
// Each call rebuilds the title, folder, facts, tints and rule result from the current facts.
void TFormCompareImages::fillLabels(int index) {
    const Reviewing::TPairItem& side = *item(index);
    const SideView& view = *views_[static_cast<std::size_t>(index)];
    const SideControls& controls = ui_->side[static_cast<std::size_t>(index)];
    const QFontMetrics titleMetrics(controls.group->font());
    // Names may hold "&", markup and even line breaks: shown as they are, on
    // one line.
    controls.group->setTitle(
        menuCaption(shortenedPath(visibleText(nameOf(side.path)), titleMetrics,
                                  controls.group->contentsRect().width() - 20)));
    controls.path->setText(shortenedPath(visibleText(dirOf(side.path)),
                                         QFontMetrics(controls.path->font()),
                                         controls.path->width()));
    // Size and date exist only when the attributes were read; dimensions and type only when the
    // thumbnail loaded.
    if (view.drawOk) {
        controls.size->setText(sizeText(side.fileSize));
        controls.modified->setText(dateText(side.modified) + QStringLiteral(" - ") +
                                   timeText(side.modified));
    } else {
        controls.size->clear();
        controls.modified->clear();
    }
    if (view.pictureKnown) {
        controls.dimensions->setText(
            fillIn(languageText(TextId::Dimensions),
                   {QString::number(side.width), QString::number(side.height)}));
        controls.type->setText(side.typeText);
    } else {
        controls.dimensions->clear();
        controls.type->clear();
    }
    controls.crc->setText(side.hashText);
    // Tints and rules compare both sides, so both are recomputed even when only one side changed.
    showTints();
    evaluateRules();
}

void TFormCompareImages::evaluateRules() {
    const Reviewing::TPairItem* candidate = candidates_->current();
    // The default decision is the outcome when there is no candidate or either file could not be
    // read.
    decision_ = Reviewing::SaoDecision{};
    if (candidate != nullptr && views_[First]->drawOk && views_[Candidate]->drawOk) {
        decision_ = Reviewing::evaluateRules(options_.ruleCodes, *firstItem_, *candidate,
                                             Reviewing::identity(*firstItem_, *candidate));
    }
    Controls& ui = *ui_;
    ui.side[First].marker->setVisible(decision_.firstMarkerVisible());
    ui.side[Candidate].marker->setVisible(decision_.candidateMarkerVisible());
    ui.sao->setEnabled(decision_.buttonEnabled());
    ui.sao->setToolTip(
        fillIn(languageText(TextId::SaoButtonHint), {QString::number(decision_.hintFileNumber())}));
    ui.saoLabel->setText(
        Reviewing::saoLabelText(decision_, options_.ruleTexts, languageText(TextId::Identical)));
    // A marker's hint (and so its name) is the rule that put it there.
    const QLabel* ruleCaption = findChild<QLabel*>(QStringLiteral("LabelSAOD"));
    const QString ruleHint =
        (ruleCaption != nullptr ? ruleCaption->text() + u' ' : QString()) + ui.saoLabel->text();
    // Both markers get the same hint, which their hint follower copies into their accessible
    // names.
    for (const SideControls& side : ui.side) {
        side.marker->setToolTip(ruleHint);
    }
}

void TFormCompareImages::showTints() {
    const Reviewing::TPairItem* candidate = candidates_->current();
    Reviewing::FactColours colours;
    // With no candidate the colours stay default-constructed.
    if (candidate != nullptr) {
        colours = Reviewing::compareFacts(*firstItem_, *candidate);
    }
    for (std::size_t index = 0; index < 2; ++index) {
        const SideControls& controls = ui_->side[index];
        // Side 0 takes the first file's colour of each pair, side 1 the candidate's.
        const auto pick = [index](const Reviewing::SideColours& pair) {
            return index == 0 ? pair.first : pair.candidate;
        };
        // The path label is not tinted; it keeps its link colour.
        const std::pair<QLabel*, Reviewing::FactColour> labels[] = {
            {controls.size, pick(colours.fileSize)},
            {controls.dimensions, pick(colours.dimensions)},
            {controls.type, pick(colours.type)},
            {controls.crc, pick(colours.hash)},
            {controls.modified, pick(colours.modified)},
        };
        for (const auto& [label, colour] : labels) {
            Readable::setTextColour(label, factColour(colour));
        }
    }
}
