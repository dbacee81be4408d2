// SPDX-License-Identifier: GPL-3.0-or-later
#include "TFormCompareImages.h"

#include "CompareControls.h"
#include "CompareFacts.h"
#include "CompareHost.h"
#include "PictureLoad.h"

#include "Files/FileOps.h"
#include "Files/ShellExecute.h"
#include "defines/FileTime.h"
#include "defines/Paths.h"
#include "defines/Texts.h"
#include "language/Text.h"
#include "language/TextIds.h"
#include "search/FastStep.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QThreadPool>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr int First = 0;
constexpr int Candidate = 1;

// A path shortened from the left, folder by folder, until it fits width:
// "/a/b/c/d.jpg" becomes ".../c/d.jpg".
QString shortenedPath(const QString& path, const QFontMetrics& metrics, int width) {
    QString text = path;
    int cut = 0;
    while (metrics.horizontalAdvance(text) > width) {
        const int next = path.indexOf(QLatin1Char('/'), cut + 1);
        if (next < 0) {
            break;
        }
        cut = next;
        text = QStringLiteral("...") + path.mid(cut);
    }
    return text;
}

// The stand-in picture for a file that cannot be shown.
QImage placeholder(QSize box, const QStyle& style) {
    QImage image(box, QImage::Format_RGB32);
    image.fill(QColor(224, 224, 224));
    QPainter painter(&image);
    const int side = std::min({box.width(), box.height(), 64});
    const QPixmap icon = style.standardIcon(QStyle::SP_MessageBoxCritical).pixmap(side, side);
    painter.drawPixmap((box.width() - icon.width()) / 2, (box.height() - icon.height()) / 2, icon);
    painter.setPen(QColor(128, 128, 128));
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

} // namespace

// One side of the pair.
// Seam: Reviewing::TPairItem (engine/review) is to carry these facts once the
// window holds its candidates in a Reviewing::TPairManager.
struct TFormCompareImages::Side {
    TMatrix* entry = nullptr;
    std::int32_t difference = 0;
    QString path;
    std::uint64_t fileSize = 0;
    std::int64_t modified = 0;
    QString typeText;
    std::int32_t width = 0;
    std::int32_t height = 0;
    bool drawOk = false; // the file existed when it was drawn
    quint64 ticket = 0;  // which thumbnail request is awaited
    bool pictureKnown = false;
    QString hashText;
    bool hashKnown = false;
    bool hashFailed = false;
    std::unique_ptr<HashRequest> hash; // the checksum being made

    ShownFacts facts() const {
        return {path, fileSize, typeText, width, height, hashText, hashKnown, hashFailed, modified};
    }
};

TFormCompareImages::TFormCompareImages(CompareHost& host, const CompareOptions& options,
                                       TMatrix& first, const TMResList& candidates, QWidget* parent)
    : QDialog(parent), host_(host), options_(options), ui_(std::make_unique<Controls>()),
      candidates_(candidates), gone_(candidates.size(), false) {
    sides_[First] = std::make_unique<Side>();
    sides_[Candidate] = std::make_unique<Side>();
    buildLayout();
    buildMenu();
    wireButtons();

    sides_[First]->entry = &first;
    host_.inform(fillIn(languageText(TextId::LoadingFirstImage), {nameOf(first.path())}));
    drawSide(First);
    for (std::size_t n = 1; n <= candidates_.size(); ++n) {
        host_.inform(fillIn(languageText(TextId::LoadingThumbnail), {QString::number(n)}));
    }
    showNoCandidate();
}

TFormCompareImages::~TFormCompareImages() = default;

void TFormCompareImages::wireButtons() {
    Controls& ui = *ui_;
    const std::pair<QPushButton*, CompareAction> buttons[] = {
        {ui.delete1, CompareAction::DeleteFirst},     {ui.delete2, CompareAction::DeleteCandidate},
        {ui.swap1, CompareAction::SwapOntoCandidate}, {ui.swap2, CompareAction::SwapOntoFirst},
        {ui.deleteAll, CompareAction::DeleteBoth},    {ui.sao, CompareAction::SemiAutomated},
        {ui.fastStep, CompareAction::FastStep},       {ui.next, CompareAction::Next},
        {ui.previous, CompareAction::Previous},
    };
    for (const auto& [button, action] : buttons) {
        connect(button, &QPushButton::clicked, this, [this, action = action] { perform(action); });
    }
    connect(ui.abort, &QPushButton::clicked, this, [this] { end(ReviewResult::Abort); });
    connect(ui.small, &QPushButton::clicked, this, [this] { setFullMode(false); });
    connect(ui.full, &QPushButton::clicked, this, [this] { setFullMode(true); });

    connect(ui.ctxOpen, &QAction::triggered, this, [this] { openSide(menuSide_); });
    connect(ui.ctxOpenFolder, &QAction::triggered, this, [this] {
        ShellExecuteThreaded(dirOf(sides_[static_cast<std::size_t>(menuSide_)]->path));
    });
    connect(ui.ctxDelete, &QAction::triggered, this, [this] {
        perform(menuSide_ == First ? CompareAction::DeleteFirst : CompareAction::DeleteCandidate);
    });
    connect(ui.ctxDeleteBoth, &QAction::triggered, this,
            [this] { perform(CompareAction::DeleteBoth); });
    connect(ui.ctxSwap, &QAction::triggered, this, [this] {
        perform(menuSide_ == First ? CompareAction::SwapOntoCandidate
                                   : CompareAction::SwapOntoFirst);
    });
    // CtxWCM: the file manager's menu of the file comes with the review
    // components (FilePopupMenu); CtxProperties has no action.

    // The window sees keys and clicks before its controls.
    const QList<QWidget*> children = findChildren<QWidget*>();
    for (QWidget* child : children) {
        child->installEventFilter(this);
    }
    installEventFilter(this);
}

std::optional<std::size_t> TFormCompareImages::currentCandidate() const {
    return current_;
}

std::size_t TFormCompareImages::candidatesLeft() const {
    return static_cast<std::size_t>(std::count(gone_.begin(), gone_.end(), false));
}

void TFormCompareImages::end(ReviewResult result) {
    if (ended_) {
        return;
    }
    ended_ = true;
    result_ = result;
    done(static_cast<int>(result));
    emit reviewEnded(result);
}

void TFormCompareImages::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (activated_) {
        return;
    }
    activated_ = true;
    if (QWidget* owner = parentWidget()) {
        // Centred over the owner, as far as the strip outside the client
        // area allows.
        move(owner->x() + (owner->width() + 2 - (ClientWidth + 2)) / 2, y());
    }
    if (!sides_[First]->drawOk) {
        // The first file is gone: nothing to review.
        QTimer::singleShot(0, this, [this] { end(ReviewResult::Next); });
        return;
    }
    for (std::size_t index = 0; index < candidates_.size(); ++index) {
        if (!gone_[index]) {
            selectCandidate(index);
            break;
        }
    }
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
    if (event->type() == QEvent::ShortcutOverride) {
        // The window's keys win over shortcuts (F1 would otherwise be help).
        auto* key = static_cast<QKeyEvent*>(event);
        if (actionOfKey(key->key(), key->modifiers()) != CompareAction::None) {
            event->accept();
            return true;
        }
        return false;
    }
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
        const bool picture = watched == controls.small || watched == controls.full ||
                             watched == controls.panel || watched == controls.scroll->viewport();
        if (event->type() == QEvent::MouseButtonDblClick && picture) {
            openSide(side);
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if ((picture && mouse->button() == Qt::RightButton) ||
                (watched == controls.icon && mouse->button() == Qt::LeftButton)) {
                popupMenu(side, mouse->globalPosition().toPoint());
                return true;
            }
            if (watched == controls.path && mouse->button() == Qt::LeftButton &&
                !sides_[static_cast<std::size_t>(side)]->path.isEmpty()) {
                ShellExecuteThreaded(dirOf(sides_[static_cast<std::size_t>(side)]->path));
                return true;
            }
        }
        if (watched == controls.path &&
            (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
            const QString colour = event->type() == QEvent::Enter ? "red" : "blue";
            controls.path->setStyleSheet(
                QStringLiteral("color: %1; text-decoration: underline;").arg(colour));
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormCompareImages::perform(CompareAction action) {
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
            // Works while the button is disabled; then nothing was picked.
            if (sides_[First]->entry->valid != 0) {
                if (saoTarget_ == First) {
                    deleteFirst();
                } else if (saoTarget_ == Candidate) {
                    deleteCandidate();
                }
            }
            break;
        }
    } catch (const Threads::Exception& error) {
        host_.reportError(error);
    }
}

void TFormCompareImages::deleteSide(int index) {
    Side& side = *sides_[static_cast<std::size_t>(index)];
    const QString path = side.entry->path();
    host_.inform(fillIn(languageText(TextId::DeletedFile), {nameOf(path)}));
    FileOps::removeFile(path, options_.useRecycleBin, options_.syscalls);
    side.entry->valid = 0;
    side.difference = GoneDifference;
    if (index == Candidate && current_) {
        candidates_[*current_].difference = GoneDifference;
    }
    host_.logLine(fillIn(languageText(TextId::DeletedFile), {path}));
    ++counts_.deleted;
}

void TFormCompareImages::deleteFirst() {
    deleteSide(First);
    end(ReviewResult::Closed);
}

void TFormCompareImages::deleteCandidate() {
    if (!current_) {
        return;
    }
    deleteSide(Candidate);
    removeCurrentCandidate();
}

void TFormCompareImages::deleteBoth() {
    deleteSide(First);
    if (current_) {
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
    if (!current_) {
        end(ReviewResult::Closed);
        return;
    }
    Side& first = *sides_[First];
    Side& candidate = *sides_[Candidate];
    const QString firstPath = first.entry->path();
    const QString candidatePath = candidate.entry->path();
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
        return;
    }
    first.entry->valid = 0;
    first.difference = GoneDifference;
    if (ontoCandidate) {
        candidate.entry->valid = 0;
        candidate.difference = GoneDifference;
        candidates_[*current_].difference = GoneDifference;
    }
    ++counts_.swapped;
    end(ReviewResult::Closed);
}

void TFormCompareImages::fastStep() {
    if (current_ &&
        seriesKey(sides_[Candidate]->entry->path()) == seriesKey(sides_[First]->entry->path())) {
        end(ReviewResult::FastStep);
        return;
    }
    end(ReviewResult::Next);
}

void TFormCompareImages::removeCurrentCandidate() {
    const std::size_t removed = *current_;
    gone_[removed] = true;
    current_.reset();
    // The next candidate after the removed one, else the first one left.
    std::optional<std::size_t> next;
    for (std::size_t index = removed + 1; index < gone_.size() && !next; ++index) {
        if (!gone_[index]) {
            next = index;
        }
    }
    for (std::size_t index = 0; index < removed && !next; ++index) {
        if (!gone_[index]) {
            next = index;
        }
    }
    if (!next) {
        end(ReviewResult::Closed);
        return;
    }
    selectCandidate(*next);
}

void TFormCompareImages::selectCandidate(std::size_t index) {
    current_ = index;
    Side& side = *sides_[Candidate];
    side = Side{};
    side.entry = candidates_[index].other;
    side.difference = candidates_[index].difference;
    if (isVisible()) {
        host_.inform(fillIn(languageText(TextId::LoadingFile), {nameOf(side.entry->path())}));
    }
    setFullMode(false);
    if (side.difference >= 0) {
        ui_->compLabel->setText(QString::number(side.difference));
    }
    drawSide(Candidate);
}

void TFormCompareImages::showNoCandidate() {
    const SideControls& controls = ui_->side[Candidate];
    controls.small->clear();
    controls.small->setToolTip({});
    controls.group->setTitle({});
    for (QLabel* label : {controls.path, controls.size, controls.dimensions, controls.crc,
                          controls.type, controls.modified, controls.icon}) {
        label->clear();
    }
}

void TFormCompareImages::drawSide(int index) {
    Side& side = *sides_[static_cast<std::size_t>(index)];
    const SideControls& controls = ui_->side[static_cast<std::size_t>(index)];
    controls.small->clear();
    ++side.ticket;
    side.pictureKnown = false;
    const QFileInfo info(side.entry->path());
    side.drawOk = info.exists() && !info.isDir();
    if (!side.drawOk) {
        return;
    }
    side.path = info.absoluteFilePath();
    side.fileSize = static_cast<std::uint64_t>(info.size());
    side.modified = fileTimeOfUnixMs(info.lastModified().toMSecsSinceEpoch());
    fillLabels(index);
    side.hash = std::make_unique<HashRequest>(
        side.path, [this, index, ticket = side.ticket](const QString& text) {
            Side& answered = *sides_[static_cast<std::size_t>(index)];
            if (ticket != answered.ticket) {
                return;
            }
            answered.hashText = text;
            answered.hashKnown = !text.isEmpty();
            answered.hashFailed = text.isEmpty();
            fillLabels(index);
        });

    const QFileIconProvider icons;
    const QPixmap icon = icons.icon(info).pixmap(32, 32);
    controls.icon->setPixmap(icon);

    // The thumbnail is made on a worker; the answer carries the request's
    // ticket so that an answer for a candidate no longer shown is dropped.
    const QSize box = controls.small->size() - QSize(2, 2);
    const QPointer<TFormCompareImages> window(this);
    const quint64 ticket = side.ticket;
    const QString path = side.path;
    QThreadPool::globalInstance()->start([window, index, ticket, path, box] {
        PictureLoad load = loadThumbnailPicture(path, box);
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

void TFormCompareImages::showThumbnail(int index, quint64 ticket, const QImage& image, int width,
                                       int height, const QString& typeText, bool ok) {
    Side& side = *sides_[static_cast<std::size_t>(index)];
    if (ticket != side.ticket) {
        return;
    }
    const SideControls& controls = ui_->side[static_cast<std::size_t>(index)];
    side.width = width;
    side.height = height;
    side.typeText = typeText;
    side.pictureKnown = ok;

    const QSize client = controls.small->size();
    QImage canvas(client, QImage::Format_RGB32);
    canvas.fill(palette().color(QPalette::Window));
    const QImage picture = ok ? image : placeholder(client - QSize(2, 2), *style());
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
        const QRect box(client.width() - metrics.horizontalAdvance(caption) - 12,
                        client.height() - metrics.height() - 12,
                        metrics.horizontalAdvance(caption) + 12, metrics.height() + 12);
        const QPalette tips = QToolTip::palette();
        painter.fillRect(box, tips.color(QPalette::ToolTipBase));
        painter.setPen(tips.color(QPalette::ToolTipText));
        painter.drawRect(box.adjusted(0, 0, -1, -1));
        painter.drawText(box, Qt::AlignCenter, caption);
    }
    painter.end();
    controls.small->setPixmap(QPixmap::fromImage(canvas));
    controls.small->setToolTip(QStringLiteral("!") +
                               fillIn(languageText(TextId::FileInformation),
                                      {nameOf(side.path), dirOf(side.path), sizeText(side.fileSize),
                                       QString::number(width), QString::number(height)}));
    fillLabels(index);
}

void TFormCompareImages::fillLabels(int index) {
    const Side& side = *sides_[static_cast<std::size_t>(index)];
    const SideControls& controls = ui_->side[static_cast<std::size_t>(index)];
    const QFontMetrics titleMetrics(controls.group->font());
    controls.group->setTitle(shortenedPath(nameOf(side.path), titleMetrics,
                                           controls.group->contentsRect().width() - 20));
    controls.path->setText(shortenedPath(dirOf(side.path), QFontMetrics(controls.path->font()),
                                         controls.path->width()));
    controls.size->setText(sizeText(side.fileSize));
    controls.modified->setText(dateText(side.modified) + QStringLiteral(" - ") +
                               timeText(side.modified));
    if (side.pictureKnown) {
        controls.dimensions->setText(
            fillIn(languageText(TextId::Dimensions),
                   {QString::number(side.width), QString::number(side.height)}));
        controls.type->setText(side.typeText);
    } else {
        controls.dimensions->clear();
        controls.type->clear();
    }
    controls.crc->setText(side.hashText);
    showTints();
    evaluateRules();
}

void TFormCompareImages::evaluateRules() {
    RuleChoice choice;
    if (current_) {
        choice = chooseByRules(options_.ruleCodes, options_.ruleTexts, sides_[First]->facts(),
                               sides_[Candidate]->facts());
    }
    saoTarget_ = choice.target;
    Controls& ui = *ui_;
    ui.side[First].marker->setVisible(saoTarget_ == First);
    ui.side[Candidate].marker->setVisible(saoTarget_ == Candidate);
    ui.sao->setEnabled(saoTarget_ >= 0);
    ui.sao->setToolTip(
        fillIn(languageText(TextId::SaoButtonHint), {QString::number(saoTarget_ + 1)}));
    ui.saoLabel->setText(choice.label);
}

void TFormCompareImages::showTints() {
    std::array<SideTints, 2> tints{};
    if (current_) {
        tints = tintsOf(sides_[First]->facts(), sides_[Candidate]->facts());
    }
    for (std::size_t index = 0; index < 2; ++index) {
        const SideControls& controls = ui_->side[index];
        const SideTints& tint = tints[index];
        const std::pair<QLabel*, FactTint> labels[] = {
            {controls.size, tint.size},         {controls.dimensions, tint.dimensions},
            {controls.type, tint.type},         {controls.crc, tint.hash},
            {controls.modified, tint.modified},
        };
        for (const auto& [label, colour] : labels) {
            label->setStyleSheet(
                colour == FactTint::Equal    ? QStringLiteral("color: rgb(255, 0, 0);")
                : colour == FactTint::Larger ? QStringLiteral("color: rgb(0, 128, 0);")
                                             : QString());
        }
    }
}

void TFormCompareImages::openSide(int index) {
    if (index == Candidate && !current_) {
        return;
    }
    const TMatrix& entry = *sides_[static_cast<std::size_t>(index)]->entry;
    host_.openFile(OpenFileRequest{entry.path(), entry.movie != 0});
}

void TFormCompareImages::popupMenu(int index, const QPoint& where) {
    if (index == Candidate && !current_) {
        return;
    }
    menuSide_ = index;
    const Side& side = *sides_[static_cast<std::size_t>(index)];
    const QFileIconProvider icons;
    Controls& ui = *ui_;
    ui.ctxOpen->setText(nameOf(side.path));
    ui.ctxOpen->setIcon(icons.icon(QFileInfo(side.path)));
    ui.ctxOpenFolder->setText(dirOf(side.path));
    ui.ctxOpenFolder->setIcon(icons.icon(QFileIconProvider::Folder));
    ui.menu->popup(where);
}

void TFormCompareImages::setFullMode(bool full) {
    Controls& ui = *ui_;
    // Seam: the full-size pictures are not loaded yet, so the full-size mode
    // stays off and its button disabled.
    (void)full;
    ui.small->setEnabled(false);
    ui.full->setEnabled(false);
    for (const SideControls& side : ui.side) {
        side.panel->show();
        side.scroll->hide();
    }
}
