// SPDX-License-Identifier: GPL-3.0-or-later
// What the window benchmarks measure around the main thread: the longest gap
// between ticks of a 10 ms timer (how long the window could not react), the
// process's memory, and serving events for a while.
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <fstream>
#include <string>

namespace BenchSupport {

// Milliseconds since the first call.
inline double nowMs() {
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// Serves the main thread's events for ms milliseconds.
inline void serveFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// A field of /proc/self/status in MiB: "VmRSS" now, "VmHWM" at its peak.
inline double statusMiB(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string key = std::string(field) + ":";
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) {
            return std::stod(line.substr(key.size())) / 1024.0;
        }
    }
    return 0;
}

// The longest time between two ticks of a 10 ms timer on the main thread
// while it lives, and when that gap ended (nowMs).
class GapMeter {
public:
    GapMeter() {
        timer_.setInterval(10);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { note(nowMs()); });
        last_ = nowMs();
        timer_.start();
    }
    // Until now, counting the time since the last tick.
    double longestMs() {
        note(nowMs());
        return longest_;
    }
    double longestEndedAt() const { return longestEnd_; }

private:
    void note(double now) {
        if (now - last_ > longest_) {
            longest_ = now - last_;
            longestEnd_ = now;
        }
        last_ = now;
    }

    QTimer timer_;
    double last_ = 0;
    double longest_ = 0;
    double longestEnd_ = 0;
};

} // namespace BenchSupport
