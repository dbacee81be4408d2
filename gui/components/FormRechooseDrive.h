// SPDX-License-Identifier: GPL-3.0-or-later
// The question of a purge for a volume that is not mounted: choose the
// mounted volume that holds its folders now, delete its cache, skip it, or
// cancel the purge.
//
// Controls (object names, for the language section "TFormRechooseDrive"):
// Icon, LabelInfo, LabelVol, LabelName (the missing volume's key), Drives
// (one item per mounted volume, with its icon, label, mount point and file
// system), ButtonOk (enabled while a volume is chosen), ButtonDelete,
// ButtonCancel, ButtonSkip. Escape and closing the window answer Cancel.
#pragma once

#include "cache/Drives.h"
#include "cache/Purger.h"

#include <QDialog>
#include <QString>

#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

class TFormRechooseDrive : public QDialog {
    Q_OBJECT

public:
    // The drive list's item height: 32-pixel icons + 4.
    static constexpr int ItemHeight = 36;

    // `missingKey`: the key of the volume that is not mounted; `volumes`: the
    // mounted ones, in the order to show.
    TFormRechooseDrive(const QString& missingKey, std::vector<Datastore::Drives::Drive> volumes,
                       QWidget* parent = nullptr);
    ~TFormRechooseDrive() override;

    // The answer (Cancel until a button is pressed).
    Datastore::VolumeAnswer answer() const { return answer_; }
    // The chosen volume, when the answer is Ok.
    std::optional<Datastore::Drives::Drive> chosen() const;

    // The text of an item: "<label or No Label>  (<mount point>)".
    static QString itemText(const Datastore::Drives::Drive& drive);

public slots:
    // Escape, closing the window and ButtonCancel: the answer Cancel.
    void reject() override;

private:
    void finish(Datastore::VolumeAnswer answer);

    std::vector<Datastore::Drives::Drive> volumes_;
    Datastore::VolumeAnswer answer_ = Datastore::VolumeAnswer::Cancel;

    QComboBox* drives_;
    QPushButton* ok_;
};
