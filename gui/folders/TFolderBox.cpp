// SPDX-License-Identifier: GPL-3.0-or-later
#include "folders/TFolderBox.h"

#include "Files/ShellExecute.h"
#include "cache/Store.h"
#include "folders/FolderDropTarget.h"
#include "folders/FolderKeys.h"
#include "folders/FolderList.h"
#include "folders/FormMainText.h"
#include "folders/NewOnlyDate.h"
#include "search/FileDropHandler.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QLoggingCategory>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPolygonF>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// Warnings from dropped folders and from folder stamps are logged under this category, so they can
// be switched on or off apart from the rest of the log.
Q_LOGGING_CATEGORY(lcFolders, "dorvane.folders")

constexpr int pictureButtonSize = 32;
// A 24-pixel icon inside a 32-pixel button leaves 4 pixels of margin on each side.
constexpr int pictureIconSize = 24;

// This chooser is used until setFolderChooser replaces it, and again whenever that setter gets an
// empty function; a cancelled dialog returns an empty string, which chooseFolder treats as nothing
// chosen.
QString defaultChooser(QWidget* parent, const QString& caption, const QString& start) {
    return QFileDialog::getExistingDirectory(parent, caption, start);
}

} // namespace

// Holds the box's state behind d_. The list decides which folders are kept and in what order. The
// items map lets the widget rows follow the list without the widget's text having to be searched.
struct TFolderBox::Private {
    Folders::TFolderList list;
    // The keys must be exactly the folders in list, because takeFolders creates a row for each
    // listed folder that it cannot find here.
    QHash<QString, QListWidgetItem*> items; // folder -> its row in Folders

    // These widgets are children of the box, its panel or the menu, so Qt deletes them with the
    // box; Private only points at them.
    QListWidget* folders = nullptr;
    QToolButton* buttonPerform = nullptr;
    QToolButton* buttonAddFolder = nullptr;
    QToolButton* buttonClearItem = nullptr;
    QToolButton* buttonClearList = nullptr;
    QWidget* panelNewOnly = nullptr;
    QCheckBox* checkNewOnly = nullptr;
    QLabel* labelNewOnly = nullptr;
    QToolButton* buttonNewOnlyDate = nullptr;
    QCalendarWidget* calendar = nullptr;

    // prepareMenu shows or hides these entries before each showing, according to the selection and
    // the row count.
    QMenu* ctxFolders = nullptr;
    QAction* ctxFolderOpen = nullptr;
    QAction* ctxFolderAdd = nullptr;
    QAction* ctxFolderRemove = nullptr;
    QAction* ctxFolderClear = nullptr;
    QAction* ctxFolderPerform = nullptr;

    // Dropped and chosen paths pass the file collection, directories only, so
    // that what the list takes is what a search would collect.
    TFileDropHandler folderDropper;
    // It has the box as parent, so Qt deletes it with the box; it watches the list's viewport.
    Folders::TFolderDropTarget* dropTarget = nullptr;

    // Stays null until setStore is called; while it is null, refreshNewOnlyDate never offers a
    // date.
    Datastore::Store* store = nullptr;
    // This is a file time, and 0 means no date. newOnlyDate() also reports 0 while the check box
    // is unticked, whatever is stored here.
    std::int64_t newOnlyDate = 0;
    FolderChooser chooser = defaultChooser;
    // The next folder dialog opens here: the first new folder of the latest add that brought one
    // in. It stays empty until then.
    QString dialogStart;
    QFileIconProvider icons;

    // The folder the context menu opens: the current item when it is
    // selected, else the first selected one.
    QListWidgetItem* selectedItem() const {
        QListWidgetItem* current = folders->currentItem();
        if (current != nullptr && current->isSelected()) {
            return current;
        }
        const QList<QListWidgetItem*> selected = folders->selectedItems();
        return selected.isEmpty() ? nullptr : selected.front();
    }
};

namespace {

// Builds a square button that shows only an icon. The fixed size lets the four tool buttons stack
// evenly in the tool column.
QToolButton* pictureButton(QWidget* parent, const char* name, const QIcon& icon,
                           const QString& hint) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(pictureButtonSize, pictureButtonSize);
    button->setIconSize(QSize(pictureIconSize, pictureIconSize));
    button->setIcon(icon);
    button->setAutoRaise(true);
    button->setToolTip(hint);
    button->setAccessibleName(hint);
    return button;
}

// The desktop theme's icon of that name is preferred; the style's standard pixmap is used only
// when the theme has none.
QIcon themeIcon(const char* name, const QWidget* widget, QStyle::StandardPixmap fallback) {
    return QIcon::fromTheme(QLatin1String(name), widget->style()->standardIcon(fallback));
}

// A green start mark, with a pale one for the disabled button: the style's
// black play mark looks the same greyed out, so a busy window seemed to
// offer Perform.
QIcon drawnPerformIcon() {
    // The mark is a right-pointing triangle in a square of side s. With s = 24 its corners are (6,
    // 3.6), (20.4, 12) and (6, 20.4).
    const auto mark = [](const QColor& fill, const QColor& edge) {
        QPixmap pixmap(pictureIconSize, pictureIconSize);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(edge, 1.5));
        painter.setBrush(fill);
        const qreal s = pictureIconSize;
        painter.drawPolygon(
            QPolygonF{{s * 0.25, s * 0.15}, {s * 0.85, s * 0.5}, {s * 0.25, s * 0.85}});
        return pixmap;
    };
    QIcon icon;
    // Both the Normal and the Disabled pixmap are supplied, so Qt uses the pale mark instead of
    // deriving a disabled look from the green one.
    icon.addPixmap(mark(QColor(0x3d, 0x9b, 0x4f), QColor(0x25, 0x6b, 0x33)), QIcon::Normal);
    icon.addPixmap(mark(QColor(0xd8, 0xdc, 0xd8), QColor(0xb0, 0xb4, 0xb0)), QIcon::Disabled);
    return icon;
}

// The object name lets the language section address the entry by name, as it does the box's other
// controls.
QAction* menuAction(QMenu* menu, const char* name, const QString& text, const QIcon& icon) {
    QAction* action = menu->addAction(icon, text);
    action->setObjectName(QLatin1String(name));
    return action;
}

} // namespace

// Builds and lays out the widgets and wires their signals. It ends with resetNewOnly, so the
// new-only panel starts disabled and asks for a date.
TFolderBox::TFolderBox(QWidget* parent) : QGroupBox(parent), d_(std::make_unique<Private>()) {
    setObjectName(QStringLiteral("GroupFolders"));
    setTitle(QStringLiteral("Folders to Process:"));

    d_->folders = new QListWidget(this);
    d_->folders->setObjectName(QStringLiteral("Folders"));
    // Shift and Ctrl can select several rows, and removeSelectedFolders removes all of them at
    // once.
    d_->folders->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The list emits customContextMenuRequested, and the lambda at the end of the constructor pops
    // up ctxFolders in answer.
    d_->folders->setContextMenuPolicy(Qt::CustomContextMenu);
    d_->folders->setUniformItemSizes(true);
    d_->folders->setIconSize(QSize(16, 16));
    // Keys pressed on the list are turned into folder actions by eventFilter through
    // folderKeyAction.
    d_->folders->installEventFilter(this);

    // When the theme has a search icon it is used; the drawn green mark is only the fallback.
    const QIcon performIcon = QIcon::fromTheme(QStringLiteral("system-search"), drawnPerformIcon());
    const QIcon addIcon = themeIcon("folder-new", this, QStyle::SP_FileDialogNewFolder);
    const QIcon removeIcon = themeIcon("list-remove", this, QStyle::SP_DialogDiscardButton);
    const QIcon clearIcon = themeIcon("edit-clear", this, QStyle::SP_DialogResetButton);

    d_->buttonPerform =
        pictureButton(this, "ButtonPerform", performIcon, QStringLiteral("Perform the search"));
    d_->buttonAddFolder = pictureButton(this, "ButtonAddFolder", addIcon,
                                        QStringLiteral("Add a folder to the list (+)"));
    d_->buttonClearItem =
        pictureButton(this, "ButtonClearItem", removeIcon,
                      QStringLiteral("Remove the selected folder from the list (Del)"));
    d_->buttonClearList = pictureButton(this, "ButtonClearList", clearIcon,
                                        QStringLiteral("Clear the list (Ctrl+Del)"));
    for (QToolButton* button :
         {d_->buttonPerform, d_->buttonAddFolder, d_->buttonClearItem, d_->buttonClearList}) {
        // The hint is the button's only text: keep its accessible name in
        // step when a language replaces the hint.
        button->installEventFilter(this);
    }

    auto* tools = new QVBoxLayout;
    tools->setContentsMargins(0, 0, 0, 0);
    tools->setSpacing(2);
    tools->addWidget(d_->buttonPerform);
    tools->addWidget(d_->buttonAddFolder);
    tools->addWidget(d_->buttonClearItem);
    tools->addWidget(d_->buttonClearList);
    tools->addStretch(1);

    d_->panelNewOnly = new QWidget(this);
    d_->checkNewOnly = new QCheckBox(d_->panelNewOnly);
    d_->checkNewOnly->setObjectName(QStringLiteral("CheckNewOnly"));
    d_->checkNewOnly->setToolTip(
        QStringLiteral("Only files changed since this date are compared with the others"));
    d_->labelNewOnly = new QLabel(d_->panelNewOnly);
    d_->labelNewOnly->setObjectName(QStringLiteral("LabelNewOnly"));
    // Through the filter, a left click on the label toggles the check box, but only while the box
    // is enabled.
    d_->labelNewOnly->installEventFilter(this);
    // The label is the check box's caption: a screen reader names the box by it.
    d_->labelNewOnly->setBuddy(d_->checkNewOnly);
    d_->buttonNewOnlyDate = new QToolButton(d_->panelNewOnly);
    d_->buttonNewOnlyDate->setObjectName(QStringLiteral("ButtonNewOnlyDate"));
    d_->buttonNewOnlyDate->setText(QStringLiteral("..."));
    d_->buttonNewOnlyDate->setToolTip(QStringLiteral("Choose the date for new files"));
    auto* newOnly = new QHBoxLayout(d_->panelNewOnly);
    newOnly->setContentsMargins(0, 0, 0, 0);
    newOnly->addWidget(d_->checkNewOnly);
    newOnly->addWidget(d_->labelNewOnly, 1);
    newOnly->addWidget(d_->buttonNewOnlyDate);

    auto* layout = new QGridLayout(this);
    layout->addWidget(d_->folders, 0, 0);
    layout->addLayout(tools, 0, 1);
    layout->addWidget(d_->panelNewOnly, 1, 0, 1, 2);
    layout->setRowStretch(0, 1);
    layout->setColumnStretch(0, 1);

    // Outside the layout: it opens over the list instead of squeezing it.
    d_->calendar = new QCalendarWidget(this);
    d_->calendar->setObjectName(QStringLiteral("Calendar"));
    // No date after today can be picked; toggleCalendar sets this limit again each time the
    // calendar opens.
    d_->calendar->setMaximumDate(QDate::currentDate());
    d_->calendar->hide();

    d_->ctxFolders = new QMenu(this);
    d_->ctxFolders->setObjectName(QStringLiteral("CtxFolders"));
    // The entry starts with no text and no icon; prepareMenu gives it the selected folder's path
    // and icon before each showing.
    d_->ctxFolderOpen = menuAction(d_->ctxFolders, "CtxFolderOpen", {}, {});
    d_->ctxFolders->addSeparator();
    d_->ctxFolderAdd =
        menuAction(d_->ctxFolders, "CtxFolderAdd", QStringLiteral("&Add folder..."), addIcon);
    d_->ctxFolderRemove =
        menuAction(d_->ctxFolders, "CtxFolderRemove", QStringLiteral("&Remove folder"), removeIcon);
    d_->ctxFolderClear =
        menuAction(d_->ctxFolders, "CtxFolderClear", QStringLiteral("&Clear list"), clearIcon);
    d_->ctxFolders->addSeparator();
    d_->ctxFolderPerform = menuAction(d_->ctxFolders, "CtxFolderPerform",
                                      QStringLiteral("&Perform search"), performIcon);

    d_->folderDropper.OnlyDirectories = true;
    // The handler reports files and directories separately, and only the directories reach
    // takeFolders.
    d_->folderDropper.OnDropFiles = [this](TFileDropHandler&, const QStringList&,
                                           const QStringList&, const QStringList& directories) {
        takeFolders(directories);
    };
    // The target sits on the viewport, which is the widget under the rows where a drop lands.
    d_->dropTarget = new Folders::TFolderDropTarget(d_->folders->viewport(), this);
    // Queued: the drag source waits for the drop's answer, so the folders are
    // read after it has it.
    connect(d_->dropTarget, &Folders::TFolderDropTarget::pathsDropped, this, &TFolderBox::takeDrop,
            Qt::QueuedConnection);

    // Signal-to-signal connections: a click or a menu choice emits performRequested directly.
    connect(d_->buttonPerform, &QToolButton::clicked, this, &TFolderBox::performRequested);
    connect(d_->ctxFolderPerform, &QAction::triggered, this, &TFolderBox::performRequested);
    connect(d_->buttonAddFolder, &QToolButton::clicked, this, &TFolderBox::chooseFolder);
    connect(d_->ctxFolderAdd, &QAction::triggered, this, &TFolderBox::chooseFolder);
    connect(d_->buttonClearItem, &QToolButton::clicked, this, &TFolderBox::removeSelectedFolders);
    connect(d_->ctxFolderRemove, &QAction::triggered, this, &TFolderBox::removeSelectedFolders);
    connect(d_->buttonClearList, &QToolButton::clicked, this, &TFolderBox::clearFolders);
    connect(d_->ctxFolderClear, &QAction::triggered, this, &TFolderBox::clearFolders);
    connect(d_->ctxFolderOpen, &QAction::triggered, this, &TFolderBox::openSelectedFolder);
    connect(d_->buttonNewOnlyDate, &QToolButton::clicked, this, &TFolderBox::toggleCalendar);
    connect(d_->ctxFolders, &QMenu::aboutToShow, this, &TFolderBox::prepareMenu);
    // The position arrives in viewport coordinates, so it is mapped from the viewport, not from
    // the list, to open the menu under the pointer.
    connect(d_->folders, &QListWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        d_->ctxFolders->popup(d_->folders->viewport()->mapToGlobal(at));
    });

    resetNewOnly();
}

TFolderBox::~TFolderBox() = default;

QStringList TFolderBox::folders() const {
    return d_->list.folders();
}

void TFolderBox::addFolders(const QStringList& paths) {
    // Chosen paths take the same route through the drop handler as dropped ones. The handler's
    // OnDropFiles callback, set in the constructor, passes the directories it keeps to
    // takeFolders.
    d_->folderDropper.ManuallyProcess(paths);
}

void TFolderBox::takeDrop(const QStringList& paths) {
    // A drop has nobody to report to: a failure is logged, not shown.
    try {
        addFolders(paths);
    } catch (const std::exception& error) {
        qCWarning(lcFolders) << "Dropped folders not taken:" << error.what();
    }
}

// If change.firstNew is empty, the add brought in nothing new, and the widget, dialogStart and the
// date are all left as they were.
void TFolderBox::takeFolders(const QStringList& directories) {
    const Folders::TFolderList::Change change = d_->list.add(directories);
    if (change.firstNew.isEmpty()) {
        return;
    }
    QListWidget* list = d_->folders;
    // Updates are turned off so that the list repaints once, after every row has been deleted or
    // inserted.
    list->setUpdatesEnabled(false);
    // These are folders the list dropped during this add. take() removes each from the map, and
    // deleting its item removes its row.
    for (const QString& folder : change.removed) {
        delete d_->items.take(folder);
    }
    // The list holds the folders in display order; the widget gets the new
    // ones at their rows in one pass.
    const QStringList& all = d_->list.folders();
    // The old rows are already in list order, so each new folder is inserted at its own index. For
    // example, if the widget shows A, C and the list becomes A, B, C, then row 0 is skipped and B
    // goes to row 1, which pushes C down to row 2.
    for (int row = 0; row < all.size(); ++row) {
        const QString& folder = all.at(row);
        if (d_->items.contains(folder)) {
            continue;
        }
        auto* item = new QListWidgetItem(d_->icons.icon(QFileInfo(folder)), folder);
        list->insertItem(row, item);
        d_->items.insert(folder, item);
    }
    list->setUpdatesEnabled(true);
    // The next folder dialog starts at this folder.
    d_->dialogStart = change.firstNew;
    if (change.changed()) {
        emit foldersChanged();
    }
    // This runs after every add that brought a new folder, because the list may have grown to one
    // folder or beyond it.
    refreshNewOnlyDate();
}

// Each row's text is the folder string that takeFolders used as its key, so the list, the map and
// the widget stay in step. Only one signal is emitted, however many rows are removed.
void TFolderBox::removeSelectedFolders() {
    const QList<QListWidgetItem*> selected = d_->folders->selectedItems();
    if (selected.isEmpty()) {
        return;
    }
    for (QListWidgetItem* item : selected) {
        const QString folder = item->text();
        d_->list.remove(folder);
        d_->items.remove(folder);
        delete item;
    }
    emit foldersChanged();
    refreshNewOnlyDate();
}

void TFolderBox::clearFolders() {
    // An empty list returns early, so clearing it emits no signal.
    if (d_->folders->count() == 0) {
        return;
    }
    d_->folders->clear();
    d_->items.clear();
    d_->list.clear();
    emit foldersChanged();
    refreshNewOnlyDate();
}

void TFolderBox::chooseFolder() {
    // The caption comes from the language section, with English as the fallback. A cancelled
    // dialog adds nothing; a chosen folder is filtered through addFolders like a dropped one.
    const QString caption = Folders::formMainText(QStringLiteral("DD.Caption"),
                                                  QStringLiteral("Add to folder list..."));
    const QString chosen = d_->chooser(this, caption, d_->dialogStart);
    if (!chosen.isEmpty()) {
        addFolders({chosen});
    }
}

void TFolderBox::openSelectedFolder() {
    // Does nothing when no folder is selected; otherwise the folder path is handed to
    // ShellExecuteThreaded.
    if (const QListWidgetItem* item = d_->selectedItem()) {
        ShellExecuteThreaded(item->text());
    }
}

std::int64_t TFolderBox::newOnlyDate() const {
    return d_->checkNewOnly->isChecked() ? d_->newOnlyDate : 0;
}

void TFolderBox::refreshNewOnlyDate() {
    const QStringList& listed = d_->list.folders();
    // A date is offered only when exactly one folder is listed, a store is set and its stamp is
    // nonzero. No folders, several folders, no store, a zero stamp or a thrown error all lead to
    // resetNewOnly.
    if (listed.size() == 1 && d_->store != nullptr) {
        std::int64_t stamp = 0;
        try {
            stamp = d_->store->folderTime(listed.front());
        } catch (const std::exception& error) {
            // A folder on no known volume, or a busy cache: no date to offer.
            qCWarning(lcFolders) << "No stamp for" << listed.front() << error.what();
        }
        if (stamp != 0) {
            setNewOnlyDate(stamp);
            return;
        }
    }
    resetNewOnly();
}

// The check box is also unticked, so newOnlyDate() returns 0 from now on.
void TFolderBox::resetNewOnly() {
    d_->newOnlyDate = 0;
    d_->checkNewOnly->setChecked(false);
    d_->checkNewOnly->setEnabled(false);
    d_->labelNewOnly->setText(Folders::chooseDateFirstText());
}

// The check box is enabled but its tick is left as it was; newOnlyDate() returns this value only
// once the box is ticked. The label shows the date in the system locale.
void TFolderBox::setNewOnlyDate(std::int64_t fileTime) {
    d_->newOnlyDate = fileTime;
    d_->labelNewOnly->setText(Folders::newOnlySinceText(fileTime, QLocale::system()));
    d_->checkNewOnly->setEnabled(true);
}

void TFolderBox::closeCalendar() {
    if (d_->calendar->isVisible()) {
        // Going through toggleCalendar means that closing the calendar also takes its selected
        // date.
        toggleCalendar();
    }
}

// Opening places, shows and focuses the calendar. Closing it always sets the selected local date
// as the new-only date, even when the selection did not change.
void TFolderBox::toggleCalendar() {
    QCalendarWidget* calendar = d_->calendar;
    if (calendar->isHidden()) {
        // The program may run past midnight: today is read when it opens.
        calendar->setMaximumDate(QDate::currentDate());
        placeCalendar();
        calendar->show();
        calendar->raise();
        calendar->setFocus();
        return;
    }
    calendar->hide();
    setNewOnlyDate(Folders::fileTimeOfLocalDate(calendar->selectedDate()));
}

void TFolderBox::placeCalendar() {
    QCalendarWidget* calendar = d_->calendar;
    calendar->resize(calendar->sizeHint());
    // Over the list's right edge, above the new-only panel, leaving the
    // tool buttons free.
    const QRect list = d_->folders->geometry();
    // QRect::right() is left + width - 1, hence the + 1. For example, a list whose right edge is
    // 300 and a calendar 250 wide give x = 51, so the two right edges line up. When the calendar
    // is wider than that, x is clamped to 0.
    const int x = std::max(0, list.right() - calendar->width() + 1);
    // The calendar's bottom meets the top of the new-only panel. For example, a panel at y = 200
    // and a calendar 180 high give y = 20; a taller calendar is clamped to 0.
    const int y = std::max(0, d_->panelNewOnly->y() - calendar->height());
    calendar->move(x, y);
}

void TFolderBox::prepareMenu() {
    const QListWidgetItem* selected = d_->selectedItem();
    const bool hasItems = d_->folders->count() > 0;
    // Open and Remove appear only when a folder is selected, while Clear and Perform need only a
    // non-empty list.
    d_->ctxFolderOpen->setVisible(selected != nullptr);
    if (selected != nullptr) {
        d_->ctxFolderOpen->setText(selected->text());
        d_->ctxFolderOpen->setIcon(selected->icon());
    }
    d_->ctxFolderRemove->setVisible(selected != nullptr);
    d_->ctxFolderClear->setVisible(hasItems);
    d_->ctxFolderPerform->setVisible(hasItems);
}

void TFolderBox::setStore(Datastore::Store* store) {
    d_->store = store;
}

void TFolderBox::setAccepting(bool accepting) {
    d_->dropTarget->setAccepting(accepting);
}

bool TFolderBox::accepting() const noexcept {
    return d_->dropTarget->accepting();
}

void TFolderBox::setFolderChooser(FolderChooser chooser) {
    // An empty function is replaced by the default, so chooseFolder can always call d_->chooser.
    d_->chooser = chooser ? std::move(chooser) : FolderChooser(defaultChooser);
}

bool TFolderBox::eventFilter(QObject* watched, QEvent* event) {
    // A handled key returns true, so the list does not also act on it; KeyAction::None leaves the
    // key to the list.
    if (watched == d_->folders && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (Folders::folderKeyAction(key->key(), key->modifiers())) {
        case Folders::KeyAction::None:
            return false;
        case Folders::KeyAction::RemoveSelected:
            removeSelectedFolders();
            return true;
        case Folders::KeyAction::ClearList:
            clearFolders();
            return true;
        case Folders::KeyAction::AddFolder:
            chooseFolder();
            return true;
        case Folders::KeyAction::SelectAll:
            d_->folders->selectAll();
            return true;
        }
        // Reached only if folderKeyAction returns a value that none of the cases above handle.
        return false;
    }
    if (watched == d_->labelNewOnly && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && d_->checkNewOnly->isEnabled()) {
            d_->checkNewOnly->toggle();
        }
        // The release is not consumed, so the label still receives it.
        return false;
    }
    if (event->type() == QEvent::ToolTipChange) {
        if (auto* button = qobject_cast<QToolButton*>(watched)) {
            button->setAccessibleName(button->toolTip());
        }
    }
    // Every event not consumed above, tooltip changes included, goes on to the group box's own
    // filter.
    return QGroupBox::eventFilter(watched, event);
}

void TFolderBox::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    // Only an open calendar is moved; a hidden one is placed by toggleCalendar when it opens.
    if (d_->calendar->isVisible()) {
        placeCalendar();
    }
}
