// SPDX-License-Identifier: GPL-3.0-or-later
#include "folders/TFolderBox.h"

struct TFolderBox::Private {};

TFolderBox::TFolderBox(QWidget* parent) : QGroupBox(parent), d_(std::make_unique<Private>()) {
    setObjectName(QStringLiteral("GroupFolders"));
}

TFolderBox::~TFolderBox() = default;

QStringList TFolderBox::folders() const {
    return {};
}
void TFolderBox::addFolders(const QStringList&) {}
void TFolderBox::removeSelectedFolders() {}
void TFolderBox::clearFolders() {}
void TFolderBox::chooseFolder() {}
std::int64_t TFolderBox::newOnlyDate() const {
    return 0;
}
void TFolderBox::refreshNewOnlyDate() {}
void TFolderBox::resetNewOnly() {}
void TFolderBox::closeCalendar() {}
void TFolderBox::setStore(Datastore::Store*) {}
void TFolderBox::setAccepting(bool) {}
bool TFolderBox::accepting() const noexcept {
    return false;
}
void TFolderBox::setFolderChooser(FolderChooser) {}
