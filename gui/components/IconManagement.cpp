// SPDX-License-Identifier: GPL-3.0-or-later
#include "components/IconManagement.h"

TIconManagement::TIconManagement(IconSize size, QSize custom) : size_(size), pixels_(custom) {}
int TIconManagement::GetFileIconIndex(const QString&, bool) {
    return -1;
}
void TIconManagement::setIconSize(IconSize size, QSize) {
    size_ = size;
}
QIcon TIconManagement::icon(int) const {
    return {};
}
QPixmap TIconManagement::pixmap(int) const {
    return {};
}
void TIconManagement::clear() {}
QSize TIconManagement::systemSize(IconSize) {
    return {};
}
QString TIconManagement::cacheKey(const QString&, bool) {
    return {};
}
