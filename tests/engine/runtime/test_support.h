// SPDX-License-Identifier: GPL-3.0-or-later
// Thread bodies, waiting and printing shared by the runtime tests.
#pragma once

#include "Threads/Threads.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <ostream>
#include <thread>
#include <utility>

// A thread whose body is a function. The function is a member: only use it
// with threads that end before the object goes away.
class FunctionThread : public Threads::Thread {
public:
    explicit FunctionThread(std::function<std::int32_t(void*)> body, QString name = "Worker",
                            std::int32_t priority = 0)
        : Threads::Thread(std::move(name), priority), body_(std::move(body)) {}

protected:
    std::int32_t execute(void* parameter) override { return body_(parameter); }

private:
    std::function<std::int32_t(void*)> body_;
};

// Waits (without dispatching events) until done() holds; false after a
// generous limit that only keeps a broken test from hanging.
template <class Done>
bool eventually(Done done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Readable Qt strings in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList& list, std::ostream* out) {
    *out << '{';
    for (const QString& text : list) {
        *out << " \"" << text.toStdString() << '"';
    }
    *out << " }";
}
