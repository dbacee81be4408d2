// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainCompareHost.h"

#include "TFormMain.h"

#include "Threads/Exceptions.h"

// window_ is kept as a reference, so each call reaches the live main window.
TMainCompareHost::TMainCompareHost(TFormMain& window) : window_(window) {}

void TMainCompareHost::inform(const QString& text) {
    window_.inform(text);
}

void TMainCompareHost::logLine(const QString& text) {
    window_.log(text);
}

void TMainCompareHost::openFile(const OpenFileRequest& request) {
    window_.openFile(request);
}

void TMainCompareHost::reportError(const Threads::Exception& error) {
    window_.showFailure(error);
}

void TMainCompareHost::reviewShowing(bool showing) {
    TaskbarList& taskbar = window_.taskbar();
    if (showing) {
        // The state saved here is put back when the group's window hides; before the first showing
        // it is NoProgress.
        searchState_ = taskbar.state();
        taskbar.setState(TaskbarList::State::Paused);
    } else {
        taskbar.setState(searchState_);
    }
}

CompareOptions TMainCompareHost::options() const {
    // Built anew on each call from the window's current settings and rule list.
    CompareOptions options;
    options.useRecycleBin = window_.useRecycleBin();
    options.ruleCodes = window_.ruleOrder();
    options.ruleTexts = window_.ruleTexts();
    options.autoDeleteLevel = window_.autoDeleteLimit();
    options.alternateProgram = window_.alternateImageApp();
    return options;
}
