// SPDX-License-Identifier: GPL-3.0-or-later
#include "components/FormTypes.h"

#include "components/Children.h"
#include "components/IconManagement.h"
#include "components/ReadableColour.h"
#include "language/Text.h"
#include "language/TextIds.h"
#include "search/AcceptFilter.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Components;

namespace {

// The base green for ticked rows; updateColour adjusts it against the list's background before
// use.
const QColor TickedColour(0, 128, 0);
// Stored only on the Name column, which is the column isPopular reads it from.
constexpr int PopularRole = Qt::UserRole; // the row's tag: 1 for popular formats

bool isPopular(const QTreeWidgetItem* item) {
    return item->data(TFormTypes::NameColumn, PopularRole).toInt() == 1;
}

bool isTicked(const QTreeWidgetItem* item) {
    return item->checkState(TFormTypes::NameColumn) == Qt::Checked;
}

} // namespace

// formats_ and input_ are only stored here, and the rows are built later in prepare. runner_
// starts as execDialog until setMessageRunner replaces it.
TFormTypes::TFormTypes(const QString& allowedTypes, QWidget* parent,
                       QList<FileTypes::Format> formats)
    : QDialog(parent), input_(allowedTypes), formats_(std::move(formats)),
      runner_(Components::execDialog) {
    setObjectName(QStringLiteral("FormTypes"));
    setWindowTitle(QStringLiteral("File Types"));
    setModal(true);

    labelInfo_ = makeNamed<QLabel>(this, "LabelInfo");
    labelInfo_->setText(
        QStringLiteral("Choose the file types to search for. Popular types are shown in bold."));
    labelInfo_->setWordWrap(true);

    list_ = makeNamed<QTreeWidget>(this, "ListTypes");
    list_->setColumnCount(4);
    list_->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Description"),
                            QStringLiteral("Extensions"), QStringLiteral("File Type")});
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setAllColumnsShowFocus(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->header()->setSectionsMovable(false);
    // The list stays hidden while BoxPrepare takes its place. Both get stretch 1 in the layout, so
    // swapping them keeps the dialog's proportions.
    list_->hide();

    boxPrepare_ = makeNamed<QFrame>(this, "BoxPrepare");
    boxPrepare_->setFrameShape(QFrame::StyledPanel);
    labelPrepare_ = makeNamed<QLabel>(boxPrepare_, "LabelPrepare");
    labelPrepare_->setText(QStringLiteral("Preparing List.\nPlease Wait..."));
    labelPrepare_->setAlignment(Qt::AlignCenter);
    auto* prepareLayout = makeChild<QVBoxLayout>(boxPrepare_);
    prepareLayout->addWidget(labelPrepare_);

    selectAll_ = makeNamed<QPushButton>(this, "SelectAll", QStringLiteral("Select &all"));
    selectNone_ = makeNamed<QPushButton>(this, "SelectNone", QStringLiteral("Select &none"));
    selectPopular_ =
        makeNamed<QPushButton>(this, "SelectPopular", QStringLiteral("Select &popular"));
    ok_ = makeNamed<QPushButton>(this, "OK", QStringLiteral("&OK"));
    cancel_ = makeNamed<QPushButton>(this, "Cancel", QStringLiteral("&Cancel"));
    ok_->setDefault(true);

    auto* layout = makeChild<QVBoxLayout>(this);
    layout->addWidget(labelInfo_);
    layout->addWidget(list_, 1);
    layout->addWidget(boxPrepare_, 1);
    auto* buttons = addLayout<QHBoxLayout>(layout);
    buttons->addWidget(selectAll_);
    buttons->addWidget(selectNone_);
    buttons->addWidget(selectPopular_);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    resize(680, 440);

    connect(selectAll_, &QPushButton::clicked, this, &TFormTypes::selectAll);
    connect(selectNone_, &QPushButton::clicked, this, &TFormTypes::selectNone);
    connect(selectPopular_, &QPushButton::clicked, this, &TFormTypes::selectPopular);
    connect(ok_, &QPushButton::clicked, this, &TFormTypes::accept);
    connect(cancel_, &QPushButton::clicked, this, &TFormTypes::reject);
    // Only the Name column carries the checkbox, so only changes there recolour the row. The
    // colour change it causes is blocked inside updateColour.
    connect(list_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column == NameColumn) {
            updateColour(item);
        }
    });
}

TFormTypes::~TFormTypes() = default;

// showEvent runs on every show; the prepared_ check keeps later shows from queuing prepare again.
void TFormTypes::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!prepared_) {
        // After the waiting text has been painted.
        QTimer::singleShot(0, this, &TFormTypes::prepare);
    }
}

// prepare can run from the timer, from accept or from a direct call. prepared_ is set first, so
// every later call returns at once.
void TFormTypes::prepare() {
    if (prepared_) {
        return;
    }
    prepared_ = true;

    // The rows come from the constructor's allowedTypes text and the formats_ list. They are then
    // put in popular-first, name order.
    QList<FileTypes::Row> rows = FileTypes::makeRows(formats_, input_, AcceptFilter::PopularTypes);
    FileTypes::sortRows(rows);

    TIconManagement icons(TIconManagement::IconSize::Small);
    QFont bold = list_->font();
    bold.setBold(true);

    // Blocking signals while filling stops setCheckState from firing the itemChanged handler for
    // every row. updateColour is called directly instead.
    const QSignalBlocker blocker(list_);
    for (const FileTypes::Row& row : rows) {
        auto* item = makeChild<QTreeWidgetItem>(list_);
        item->setText(NameColumn, row.name);
        item->setText(DescriptionColumn, row.description);
        item->setText(ExtensionsColumn, row.extensions);
        item->setText(FileTypeColumn, row.fileType);
        item->setData(NameColumn, PopularRole, row.popular ? 1 : 0);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(NameColumn, row.ticked ? Qt::Checked : Qt::Unchecked);
        // The icon is looked up by the row's "no.<extension>" name, so each format shows the
        // system icon for that extension.
        item->setIcon(NameColumn, icons.icon(icons.GetFileIconIndex(row.iconFile, false)));
        if (row.popular) {
            item->setFont(NameColumn, bold);
            item->setFont(DescriptionColumn, bold);
        }
        updateColour(item);
    }
    // Columns are sized only after every row exists, so each column fits its widest text.
    for (int column = 0; column < list_->columnCount(); ++column) {
        list_->resizeColumnToContents(column);
    }
    // The placeholder is swapped for the list only after the list is full, so a half-filled list
    // is never shown.
    list_->show();
    boxPrepare_->hide();
}

// Check states are read straight from the widget, so clicks are included. Before prepare the list
// is empty and so is the result.
QStringList TFormTypes::tickedNames() const {
    QStringList names;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list_->topLevelItem(i);
        if (isTicked(item)) {
            names.append(item->text(NameColumn));
        }
    }
    return names;
}

QStringList TFormTypes::rowNames() const {
    QStringList names;
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        names.append(list_->topLevelItem(i)->text(NameColumn));
    }
    return names;
}

// setTicked sets the check state and recolours each row.
void TFormTypes::selectAll() {
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        setTicked(list_->topLevelItem(i), true);
    }
}

void TFormTypes::selectNone() {
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        setTicked(list_->topLevelItem(i), false);
    }
}

// Non-popular rows are unticked too, so afterwards the popular rows, and only they, are ticked.
void TFormTypes::selectPopular() {
    for (int i = 0; i < list_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list_->topLevelItem(i);
        setTicked(item, isPopular(item));
    }
}

void TFormTypes::accept() {
    // The list is filled first, so an accept before the first showing reads the ticks taken from
    // the input text, not an empty list.
    prepare();
    const std::optional<QString> result = FileTypes::okResult(tickedNames());
    if (!result) {
        // The error box is run through runner_. Returning without QDialog::accept leaves this
        // dialog open for another try.
        QMessageBox box(QMessageBox::Critical, languageText(TextId::ErrorCaption),
                        languageText(TextId::NoTypeSelected), QMessageBox::Ok, this);
        runner_(box);
        return;
    }
    // result_ is set only on success; a cancelled or failed OK leaves it as it was, empty at
    // first.
    result_ = *result;
    QDialog::accept();
}

void TFormTypes::setTicked(QTreeWidgetItem* item, bool ticked) {
    item->setCheckState(NameColumn, ticked ? Qt::Checked : Qt::Unchecked);
    updateColour(item);
}

void TFormTypes::updateColour(QTreeWidgetItem* item) {
    // Changing the colour changes the item again: keep that from coming back.
    const QSignalBlocker blocker(list_);
    // Rows are drawn on the list's base colour, dark on a dark desktop.
    const QColor readable = Readable::on(TickedColour, list_->palette().color(QPalette::Base));
    // An unticked row gets an empty QVariant, which clears the foreground role so the default text
    // colour returns.
    const QVariant colour = isTicked(item) ? QVariant(QBrush(readable)) : QVariant();
    // Every column gets the same brush, so the whole row changes colour, not just the name.
    for (int column = 0; column < list_->columnCount(); ++column) {
        item->setData(column, Qt::ForegroundRole, colour);
    }
}
