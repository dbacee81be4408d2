// SPDX-License-Identifier: GPL-3.0-or-later
// Progress on the desktop's launcher or task bar entry of the program, through
// the com.canonical.Unity.LauncherEntry D-Bus signal (KDE Plasma, Dash to
// Dock, Unity and others listen to it). Without a session bus every call does
// nothing. Sending a signal never waits for an answer, so no call blocks.
//
// Threads: main thread only.
#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <cstdint>
#include <memory>

// Where the launcher entry's properties go.
class LauncherEntrySink {
public:
    virtual ~LauncherEntrySink() = default;
    // Sends the Update signal for `appUri` with `properties`; false when it
    // could not be sent.
    virtual bool update(const QString& appUri, const QVariantMap& properties) = 0;
};

// The session bus, or null when there is none (no DBUS_SESSION_BUS_ADDRESS
// and no $XDG_RUNTIME_DIR/bus, or the connection fails). Never starts a bus.
std::unique_ptr<LauncherEntrySink> sessionBusLauncherSink();

class TaskbarList : public QObject {
    Q_OBJECT

public:
    // The progress states, numbered as the program uses them.
    enum class State : int {
        NoProgress = 0,
        Indeterminate = 1,
        Normal = 2,
        Error = 4,
        Paused = 8,
    };

    // Over the session bus when there is one.
    explicit TaskbarList(QObject* parent = nullptr);
    // Over `sink`; null means no task bar.
    TaskbarList(std::unique_ptr<LauncherEntrySink> sink, QObject* parent = nullptr);
    // Takes the progress off the launcher entry.
    ~TaskbarList() override;

    // True when progress reaches a task bar.
    bool available() const { return sink_ != nullptr; }

    // The completed part and the total; both are remembered and passed on.
    // As on other desktops, a value or maximum given while there is no
    // progress (or an indeterminate one) makes the progress Normal.
    void setValue(std::int64_t completed);
    void setMaximum(std::int64_t total);
    void setState(State state);

    std::int64_t value() const { return value_; }
    std::int64_t maximum() const { return maximum_; }
    State state() const { return state_; }

    // The properties of the Update signal for a state and progress:
    // "progress" (0 ... 1) and "progress-visible" (false for NoProgress);
    // "urgent" for Error.
    static QVariantMap properties(State state, std::int64_t value, std::int64_t maximum);
    // "application://<desktop file name>.desktop" of this program.
    static QString applicationUri();

private:
    void send();

    std::unique_ptr<LauncherEntrySink> sink_;
    QVariantMap lastSent_; // unchanged properties are not sent again
    std::int64_t value_ = 0;
    std::int64_t maximum_ = 0;
    State state_ = State::NoProgress;
};
