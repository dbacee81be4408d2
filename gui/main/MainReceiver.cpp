// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainReceiver.h"

#include "LogBook.h"
#include "TFormMain.h"

#include "Files/FileOps.h"
#include "Threads/Threads.h"
#include "components/TaskbarList.h"
#include "language/Text.h"
#include "language/TextIds.h"
#include "search/ResultPresentation.h"

#include <QFileInfo>
#include <QProgressBar>

#include <algorithm>
#include <limits>

namespace {

int barValue(std::int64_t value) {
    // Fits a 64-bit count into the bar's int range: negatives become 0, and 5000000000 becomes
    // 2147483647.
    return static_cast<int>(std::clamp<std::int64_t>(value, 0, std::numeric_limits<int>::max()));
}

} // namespace

TMainReceiver::TMainReceiver(TFormMain& window) : window_(window) {}

void TMainReceiver::logLine(const QString& line) {
    window_.logBook().appendLine(line);
}

void TMainReceiver::progressReset(std::int64_t maximum) {
    QProgressBar& bar = window_.progressBar();
    // A range of 0 would turn the bar into a busy animation; nothing to do
    // is an empty bar.
    bar.setRange(0, std::max(barValue(maximum), 1));
    bar.setValue(0);
    // The task bar gets the unclamped 64-bit maximum, while the widget bar holds the clamped one.
    window_.taskbar().setMaximum(maximum);
    window_.taskbar().setValue(0);
}

void TMainReceiver::setPosition(std::int64_t position) {
    QProgressBar& bar = window_.progressBar();
    // The position is held inside the bar's range: with 0 to 10, a position of 15 shows as 10. The
    // task bar then copies the bar's clamped value.
    bar.setValue(std::clamp(barValue(position), bar.minimum(), bar.maximum()));
    window_.taskbar().setValue(bar.value());
}

void TMainReceiver::progressStep(std::int64_t amount, bool advance) {
    // Without advance, `amount` is an absolute position; with it, `amount` is added to the bar's
    // current value.
    if (!advance) {
        setPosition(amount);
        return;
    }
    // An advance of 0 is one step of the bar.
    setPosition(std::int64_t{window_.progressBar().value()} + (amount != 0 ? amount : 1));
}

std::int32_t TMainReceiver::queryPriority() {
    // The idle priority applies while low priority is chosen; otherwise 0 is returned.
    return window_.lowPriority() ? Threads::IdlePriority : 0;
}

std::int32_t TMainReceiver::showGroup(std::shared_ptr<TPerformInfo>) {
    // The group is ignored and the answer is always nothing.
    return ShowAnswer::nothing;
}

void TMainReceiver::statusText(const QString& text) {
    window_.setBusyText(text);
}

void TMainReceiver::brokenFile(const QString& path) {
    // Broken files are deleted only while the window's setting to delete them is on.
    if (!window_.deleteBroken()) {
        return;
    }
    const QFileInfo file(path);
    // Missing paths and folders are skipped without a log line.
    if (!file.exists() || file.isDir()) {
        return;
    }
    try {
        // The file goes to the recycle bin or is removed for good, as the window's setting says;
        // only a success logs the filled-in text.
        FileOps::removeFile(path, window_.useRecycleBin());
        window_.log(fillIn(languageText(TextId::DeletedFile), {path}));
    } catch (const Threads::Exception& failure) {
        // A file that could not go stays where it was; the person reads why.
        window_.log(failure.innerMessage().isEmpty()
                        ? failure.message()
                        : failure.message() + QStringLiteral(": ") + failure.innerMessage());
    }
}

void TMainReceiver::openFile(const OpenFileRequest& request) {
    window_.openFile(request);
}

bool TMainReceiver::question(const QString& caption, const QString& text) {
    return window_.dialogs().question(&window_, caption, text, true);
}

void TMainReceiver::handlerFailed(const QString& message) {
    // A handler's failure goes to the window's error display.
    window_.showError(message);
}
