// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as the compare window's host: texts into the information
// panel and the log book, files opened as the message channel opens them,
// failures in the window's error box, and the task bar paused while a
// group's window is shown. It also gives the compare window its options,
// read from the main window at each group, so that the rules and settings in
// force when the group comes up apply.
//
// Threads: main thread only.
#pragma once

#include "compare/CompareHost.h"
#include "compare/TFormCompareImages.h"
#include "components/TaskbarList.h"

class TFormMain;

class TMainCompareHost : public CompareHost {
public:
    // window must outlive the host.
    explicit TMainCompareHost(TFormMain& window);

    void inform(const QString& text) override;
    void logLine(const QString& text) override;
    void openFile(const OpenFileRequest& request) override;
    void reportError(const Threads::Exception& error) override;
    void reviewShowing(bool showing) override;

    // The options of the next group's window: the setting "nobin", the rule
    // list's codes and texts in the person's order, "saolevel" and the
    // alternate program.
    CompareOptions options() const;

private:
    TFormMain& window_;
    // The task bar's state before a group's window showed.
    TaskbarList::State searchState_ = TaskbarList::State::NoProgress;
};
