// SPDX-License-Identifier: GPL-3.0-or-later
#include "components/FormTypes.h"

TFormTypes::TFormTypes(const QString& allowedTypes, QWidget* parent,
                       QList<FileTypes::Format> formats)
    : QDialog(parent), input_(allowedTypes), formats_(std::move(formats)) {}

TFormTypes::~TFormTypes() = default;

void TFormTypes::prepare() {}
QStringList TFormTypes::tickedNames() const {
    return {};
}
QStringList TFormTypes::rowNames() const {
    return {};
}
void TFormTypes::selectAll() {}
void TFormTypes::selectNone() {}
void TFormTypes::selectPopular() {}
void TFormTypes::accept() {}
void TFormTypes::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
}
void TFormTypes::setTicked(QTreeWidgetItem*, bool) {}
void TFormTypes::updateColour(QTreeWidgetItem*) {}
