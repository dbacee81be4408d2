// SPDX-License-Identifier: GPL-3.0-or-later
// What the compare window asks of the window that owns it: the information
// panel, the log book, opening a file, and the error report. The main window
// implements it; tests implement it with a recorder.
//
// Threads: every call comes from the main thread.
#pragma once

#include "messages/Messages.h"

#include <QString>

namespace Threads {
class Exception;
}

class CompareHost {
public:
    virtual ~CompareHost() = default;
    // Shows text in the information panel; it stays after the window closed.
    virtual void inform(const QString& text) = 0;
    // A line for the log book (msgLogLine).
    virtual void logLine(const QString& text) = 0;
    // Opens the file with the desktop (msgOpenFile).
    virtual void openFile(const OpenFileRequest& request) = 0;
    // A failed action that the person must see (the application's error
    // report). The action did nothing after the failure.
    virtual void reportError(const Threads::Exception& error) = 0;
    // The window of a group is about to be shown (true) or was closed (false):
    // the owner shows the search as paused meanwhile.
    virtual void reviewShowing(bool showing) { (void)showing; }
};
