// SPDX-License-Identifier: GPL-3.0-or-later
// The main-window messages: how worker threads report to the main thread.
//
// Threading contract
// - Every function here may be called from any thread.
// - Posted messages (log line, progress step, open file, skipped) never block: the
//   message is queued and the call returns.
// - Sent messages (progress reset, priority query, show group, status text,
//   broken file) block the caller until the main thread has handled the
//   message, and return its reply. Called on the main thread itself, they are
//   handled at once. A worker that sends while the main thread waits for it
//   through Threads::Thread::run is served, because run keeps dispatching; the
//   main thread must never wait for a sending worker in a way that does not
//   dispatch events.
// - Sent messages are queued ahead of posted ones, so a progress reset finds
//   the steps posted before it still queued and drops them.
// - Without a receiver (MessageChannel.h), posted messages are dropped and
//   sent messages return at once with the reply given below for that case.
//   When the receiver goes away with messages still queued, posted messages
//   are dropped and waiting senders get that same reply.
#pragma once

#include "model/SkipReason.h"

#include <QString>

#include <cstdint>
#include <memory>

// The message numbers; each is also its Qt event type.
inline constexpr int msgLogLine = 2025;
inline constexpr int msgProgressReset = 2026;
inline constexpr int msgProgressStep = 2027;
inline constexpr int msgQueryPriority = 2028;
inline constexpr int msgShowGroup = 2029;
inline constexpr int msgStatusText = 2030;
inline constexpr int msgBrokenFile = 2031;
inline constexpr int msgOpenFile = 2032;
// A yes/no question to the person (a worker's watchdog asks whether to wait
// on). Not one of the window's numbered messages, but carried the same way.
inline constexpr int msgQuestion = 2033;
// A file or folder the search leaves out, with its reason.
inline constexpr int msgSkipped = 2034;

// One result group of the comparison engine; the engine defines it.
struct TPerformInfo;

// What the main window needs to open a file of the compare window. A copy,
// because a posted message may be handled after the window has moved on.
struct OpenFileRequest {
    QString fileName;
    bool movie = false; // a video: always opened with the desktop's opener
};

// msgLogLine, posted. Copies text into a block of the core library's heap and
// queues it when a receiver exists; otherwise drops it. The receiving side
// frees the block, also when the message is dropped from the queue. The line
// gets its "[%H:%M:%S] " stamp when it is handled.
void postLogLine(const QString& text);

// msgProgressReset, sent. Drops the queued progress steps, then sets the new
// maximum and position 0.
void sendProgressReset(std::int64_t maximum);

// msgProgressStep, posted. advance false: position := amount; advance true:
// position += amount, or += 1 when amount is 0.
void postProgressStep(std::int64_t amount, bool advance);

// msgQueryPriority, sent. The priority for new worker threads:
// Threads::IdlePriority in low-priority mode, else 0. Without receiver: 0.
std::int32_t sendQueryPriority();

// msgShowGroup, sent. Hands the group over to the receiver, which shows it
// and keeps or frees it. Reply: 0 nothing shown (also without receiver),
// 1 go on, 2 go back.
std::int32_t sendShowGroup(std::shared_ptr<TPerformInfo> group);

// msgStatusText, sent. The busy text; empty ends the busy state. Status texts
// that queue up are coalesced: only the newest is shown, and every sender is
// released. The text stays the sender's (it is copied).
void sendStatusText(const QString& text);

// msgBrokenFile, sent. A file that could not be analysed.
void sendBrokenFile(const QString& path);

// msgSkipped, posted. A collected file that is not analysed, or a folder that
// could not be read, with its one reason. Worker threads post it where the
// reason is known: the walk (folders), the filling stage (files gone or out of
// reach) and the loader (files it could not analyse). Not after an abort:
// files the search stops before are not left out for a reason of their own.
void postSkipped(const SkippedItem& item);

// msgOpenFile, posted. Asks the main window to open a file.
void postOpenFile(const OpenFileRequest& request);

// msgQuestion, sent. Shows caption and text with the buttons Yes and No and
// returns true for Yes. Without receiver: Yes (work goes on as if nobody had
// been asked).
bool sendQuestion(const QString& caption, const QString& text);
