// SPDX-License-Identifier: GPL-3.0-or-later
#include "components/FormRechooseDrive.h"

#include <QComboBox>
#include <QPushButton>

TFormRechooseDrive::TFormRechooseDrive(const QString&,
                                       std::vector<Datastore::Drives::Drive> volumes,
                                       QWidget* parent)
    : QDialog(parent), volumes_(std::move(volumes)), drives_(new QComboBox(this)),
      ok_(new QPushButton(this)) {}

TFormRechooseDrive::~TFormRechooseDrive() = default;

std::optional<Datastore::Drives::Drive> TFormRechooseDrive::chosen() const {
    return std::nullopt;
}

QString TFormRechooseDrive::itemText(const Datastore::Drives::Drive&) {
    return {};
}

void TFormRechooseDrive::finish(Datastore::VolumeAnswer answer) {
    answer_ = answer;
}
