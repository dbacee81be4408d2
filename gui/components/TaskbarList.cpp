// SPDX-License-Identifier: GPL-3.0-or-later
#include "components/TaskbarList.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>

namespace {

const QString EntryPath = QStringLiteral("/com/canonical/unity/launcherentry/dorvane");
const QString EntryInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");

class SessionBusSink final : public LauncherEntrySink {
public:
    explicit SessionBusSink(QDBusConnection connection) : connection_(std::move(connection)) {}

    bool update(const QString& appUri, const QVariantMap& properties) override {
        // The signal carries the application URI and the property map, with no destination, so
        // every listener on the bus may receive it.
        QDBusMessage signal =
            QDBusMessage::createSignal(EntryPath, EntryInterface, QStringLiteral("Update"));
        signal << appUri << properties;
        // True means only that the message was queued; no reply is awaited.
        return connection_.send(signal);
    }

private:
    QDBusConnection connection_;
};

// Only a bus that is already there: libdbus would otherwise try to start one.
bool sessionBusAnnounced() {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        return true;
    }
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A socket at $XDG_RUNTIME_DIR/bus also counts as a running bus.
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

} // namespace

std::unique_ptr<LauncherEntrySink> sessionBusLauncherSink() {
    if (!sessionBusAnnounced()) {
        return nullptr;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    // A failed connection gives no sink, so a TaskbarList built on it reports available() as
    // false.
    if (!bus.isConnected()) {
        return nullptr;
    }
    return std::make_unique<SessionBusSink>(bus);
}

TaskbarList::TaskbarList(QObject* parent) : TaskbarList(sessionBusLauncherSink(), parent) {}

TaskbarList::TaskbarList(std::unique_ptr<LauncherEntrySink> sink, QObject* parent)
    : QObject(parent), sink_(std::move(sink)) {}

TaskbarList::~TaskbarList() {
    // Sent only when something was shown; send also skips it if the same map was already the last
    // one sent.
    if (state_ != State::NoProgress) {
        state_ = State::NoProgress;
        send();
    }
}

void TaskbarList::setValue(std::int64_t completed) {
    value_ = completed;
    // Error and Paused stay as they are; only the hidden and indeterminate states become Normal.
    if (state_ == State::NoProgress || state_ == State::Indeterminate) {
        state_ = State::Normal;
    }
    send();
}

void TaskbarList::setMaximum(std::int64_t total) {
    maximum_ = total;
    if (state_ == State::NoProgress || state_ == State::Indeterminate) {
        state_ = State::Normal;
    }
    send();
}

void TaskbarList::setState(State state) {
    // Value and maximum are kept, so a later Normal shows the earlier fraction again.
    state_ = state;
    send();
}

QVariantMap TaskbarList::properties(State state, std::int64_t value, std::int64_t maximum) {
    double progress = 0.0;
    if (maximum > 0 && state != State::Indeterminate) {
        // 30 of 120 gives 0.25, and 150 of 100 is clamped to 1.0. Indeterminate, and a maximum of
        // 0 or less, report 0.
        progress = std::clamp(static_cast<double>(value) / static_cast<double>(maximum), 0.0, 1.0);
    }
    // Paused sends the same values as Normal, so listeners see it as plain progress.
    return {
        {QStringLiteral("progress"), progress},
        {QStringLiteral("progress-visible"), state != State::NoProgress},
        {QStringLiteral("urgent"), state == State::Error},
    };
}

QString TaskbarList::applicationUri() {
    QString name = QGuiApplication::desktopFileName();
    if (name.isEmpty()) {
        name = QStringLiteral("dorvane");
    }
    if (!name.endsWith(QLatin1String(".desktop"))) {
        name += QLatin1String(".desktop");
    }
    return QStringLiteral("application://") + name;
}

void TaskbarList::send() {
    if (sink_ == nullptr) {
        return;
    }
    const QVariantMap current = properties(state_, value_, maximum_);
    // The first call always sends, since lastSent_ starts empty and the map always has three keys.
    if (current == lastSent_) {
        return;
    }
    if (sink_->update(applicationUri(), current)) {
        // Recorded only on success, so a failed send is tried again at the next call even if the
        // values are unchanged.
        lastSent_ = current;
    }
}
