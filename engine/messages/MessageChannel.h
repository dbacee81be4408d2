// SPDX-License-Identifier: GPL-3.0-or-later
// The process's one receiver of the main-window messages (Messages.h).
//
// install and uninstall are called on the main thread; that thread then
// handles every message, through its Qt event loop (or Threads::Thread::run).
// A QCoreApplication must exist while a receiver is installed.
#pragma once

#include "messages/MessageReceiver.h"

#include <cstddef>

namespace MessageChannel {

// Makes receiver the process's receiver, handled on the calling thread.
// Raises std::logic_error when a receiver is already installed or no
// QCoreApplication exists. The receiver must outlive its installation.
void install(MessageReceiver& receiver);

// Removes the receiver (on the thread that installed it; not from inside one
// of its handlers). Queued messages are dropped: log texts are freed, waiting
// senders are released with the no-receiver reply.
void uninstall();

bool isInstalled();

// Senders currently blocked, waiting for the main thread (for diagnostics).
std::size_t waitingSenders();

// Installs for its own lifetime.
class Installation {
public:
    explicit Installation(MessageReceiver& receiver) { install(receiver); }
    ~Installation() { uninstall(); }
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;
};

} // namespace MessageChannel
