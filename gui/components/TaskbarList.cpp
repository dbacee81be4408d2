// SPDX-License-Identifier: GPL-3.0-or-later
#include "components/TaskbarList.h"

std::unique_ptr<LauncherEntrySink> sessionBusLauncherSink() {
    return nullptr;
}

TaskbarList::TaskbarList(QObject* parent) : TaskbarList(sessionBusLauncherSink(), parent) {}
TaskbarList::TaskbarList(std::unique_ptr<LauncherEntrySink> sink, QObject* parent)
    : QObject(parent), sink_(std::move(sink)) {}
TaskbarList::~TaskbarList() = default;
void TaskbarList::setValue(std::int64_t completed) {
    value_ = completed;
}
void TaskbarList::setMaximum(std::int64_t total) {
    maximum_ = total;
}
void TaskbarList::setState(State state) {
    state_ = state;
}
QVariantMap TaskbarList::properties(State, std::int64_t, std::int64_t) {
    return {};
}
QString TaskbarList::applicationUri() {
    return {};
}
void TaskbarList::send() {}
