// SPDX-License-Identifier: GPL-3.0-or-later
#include "components/FormRechooseDrive.h"

#include "components/Children.h"
#include "components/DriveItemDelegate.h"

#include <QApplication>
#include <QComboBox>
#include <QFileIconProvider>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Components;
using Datastore::VolumeAnswer;
using Drive = Datastore::Drives::Drive;

namespace {

// The result codes the dialog closes with, one per answer.
int resultCode(VolumeAnswer answer) {
    // Ok and Cancel map to QDialog's Accepted (1) and Rejected (0), Delete to 3, and Skip to 5.
    // Skip breaks out to share the final return, which also catches any value outside the listed
    // enumerators.
    switch (answer) {
    case VolumeAnswer::Ok:
        return QDialog::Accepted;
    case VolumeAnswer::Cancel:
        return QDialog::Rejected;
    case VolumeAnswer::Delete:
        return 3;
    case VolumeAnswer::Skip:
        break;
    }
    return 5;
}

} // namespace

// volumes_ keeps the caller's order, and the combo items are added in that same order. A combo
// index is therefore also an index into volumes_, which chosen() relies on.
TFormRechooseDrive::TFormRechooseDrive(const QString& missingKey, std::vector<Drive> volumes,
                                       QWidget* parent)
    : QDialog(parent), volumes_(std::move(volumes)) {
    setObjectName(QStringLiteral("FormRechooseDrive"));
    setWindowTitle(QStringLiteral("Choose Drive for Volume"));
    setModal(true);

    auto* icon = makeNamed<QLabel>(this, "Icon");
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    auto* info = makeNamed<QLabel>(this, "LabelInfo");
    info->setText(QStringLiteral("A Volume was not found!\nPlease choose the correct drive for "
                                 "this volume\nor delete the Cache for it."));
    auto* labelVol = makeNamed<QLabel>(this, "LabelVol", QStringLiteral("Volume:"));
    // The missing key is shown exactly as given, bold and selectable with the mouse, so it can be
    // copied.
    auto* labelName = makeNamed<QLabel>(this, "LabelName", missingKey);
    QFont bold = labelName->font();
    bold.setBold(true);
    labelName->setFont(bold);
    labelName->setTextInteractionFlags(Qt::TextSelectableByMouse);

    drives_ = makeNamed<QComboBox>(this, "Drives");
    // The instruction above is its label. (On Linux Qt names a combo box by
    // its current entry, none here until one is chosen; screen readers read
    // the label instead.)
    info->setBuddy(drives_);
    drives_->setToolTip(QStringLiteral("Choose a new drive..."));
    // The delegate paints each item from its icon, its display text and the upper-cased file
    // system stored under FileSystemRole.
    drives_->setItemDelegate(makeChild<DriveItemDelegate>(drives_));
    // Icons are ItemHeight - 4 = 32 px, the same size the delegate paints them at.
    drives_->setIconSize(QSize(ItemHeight - 4, ItemHeight - 4));
    drives_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const QIcon driveIcon = QFileIconProvider().icon(QAbstractFileIconProvider::Drive);
    for (const Drive& drive : volumes_) {
        drives_->addItem(driveIcon, itemText(drive));
        // count() - 1 is the item just added. The file system is stored upper-cased for the
        // delegate's right-hand column.
        drives_->setItemData(drives_->count() - 1, drive.fileSystem.toUpper(),
                             DriveItemDelegate::FileSystemRole);
    }
    // No drive is preselected, so OK stays disabled until the user picks one.
    drives_->setCurrentIndex(-1);

    ok_ = makeNamed<QPushButton>(this, "ButtonOk", QStringLiteral("&OK"));
    ok_->setToolTip(QStringLiteral("Set this Drive"));
    ok_->setDefault(true);
    ok_->setEnabled(false);
    auto* cancel = makeNamed<QPushButton>(this, "ButtonCancel", QStringLiteral("&Cancel"));
    cancel->setToolTip(QStringLiteral("Cancel pending operations"));
    auto* skip = makeNamed<QPushButton>(this, "ButtonSkip", QStringLiteral("&Skip"));
    skip->setToolTip(QStringLiteral("Skip this volume..."));
    auto* remove = makeNamed<QPushButton>(this, "ButtonDelete", QStringLiteral("&Delete"));
    remove->setToolTip(QStringLiteral("Delete the Cache for this volume!"));

    auto* layout = makeChild<QVBoxLayout>(this);
    auto* top = addLayout<QGridLayout>(layout);
    top->addWidget(icon, 0, 0, 2, 1);
    top->addWidget(info, 0, 1, 1, 2);
    top->addWidget(labelVol, 1, 1);
    top->addWidget(labelName, 1, 2);
    top->setColumnStretch(2, 1);
    top->setHorizontalSpacing(12);
    layout->addWidget(drives_);
    auto* buttons = addLayout<QHBoxLayout>(layout);
    buttons->addWidget(remove);
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addWidget(skip);
    buttons->addWidget(cancel);

    // Any valid index enables OK; index -1 (no choice) disables it again.
    connect(drives_, &QComboBox::currentIndexChanged, this,
            [this](int index) { ok_->setEnabled(index >= 0); });
    connect(ok_, &QPushButton::clicked, this, [this] { finish(VolumeAnswer::Ok); });
    connect(skip, &QPushButton::clicked, this, [this] { finish(VolumeAnswer::Skip); });
    connect(remove, &QPushButton::clicked, this, [this] { finish(VolumeAnswer::Delete); });
    // Cancel goes through the overridden reject, so it sets answer_ to Cancel, the same as Escape
    // and closing the window.
    connect(cancel, &QPushButton::clicked, this, &TFormRechooseDrive::reject);
}

TFormRechooseDrive::~TFormRechooseDrive() = default;

// Returns nothing unless OK was pressed. The combo index is also checked against volumes_ before
// it is used.
std::optional<Drive> TFormRechooseDrive::chosen() const {
    const int index = drives_->currentIndex();
    if (answer_ != VolumeAnswer::Ok || index < 0 ||
        static_cast<std::size_t>(index) >= volumes_.size()) {
        return std::nullopt;
    }
    return volumes_[static_cast<std::size_t>(index)];
}

QString TFormRechooseDrive::itemText(const Drive& drive) {
    // An empty label shows as "No Label": label "" and root "/media/usb" give "No Label
    // (/media/usb)".
    const QString label = drive.label.isEmpty() ? QStringLiteral("No Label") : drive.label;
    // The mount point is shown as it is: Linux paths are case-sensitive.
    return QStringLiteral("%1  (%2)").arg(label, drive.root);
}

void TFormRechooseDrive::reject() {
    // answer_ is set before QDialog::reject, so it already reads Cancel when the rejected and
    // finished signals are emitted.
    answer_ = VolumeAnswer::Cancel;
    QDialog::reject();
}

void TFormRechooseDrive::finish(VolumeAnswer answer) {
    answer_ = answer;
    // done closes the dialog with the code from resultCode, so exec() returns 1 for Ok, 3 for
    // Delete and 5 for Skip.
    done(resultCode(answer));
}
