// SPDX-License-Identifier: GPL-3.0-or-later
#include "components/DirectoryDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

// A function-local static, so the shared default browser is created empty on first use and
// setDefaultBrowser assigns into the same object.
TDirectoryDialog::Browser& defaultBrowser() {
    static TDirectoryDialog::Browser browser;
    return browser;
}

} // namespace

TDirectoryDialog::TDirectoryDialog(QWidget* owner) : QObject(owner), owner_(owner) {}

void TDirectoryDialog::setDefaultBrowser(Browser browser) {
    defaultBrowser() = std::move(browser);
}

bool TDirectoryDialog::Execute() {
    // The browser is picked in order: this dialog's own, then the shared default, then
    // systemBrowser. An empty std::function tests false, so clearing either one falls through to
    // the next.
    const Browser& browser = browser_           ? browser_
                             : defaultBrowser() ? defaultBrowser()
                                                : Browser(&TDirectoryDialog::systemBrowser);
    Request request;
    // QPointer becomes null once the owner widget is destroyed, so a dialog whose window is gone
    // also falls back to the active window.
    request.owner = owner_ != nullptr ? owner_.data() : QApplication::activeWindow();
    request.caption = caption_;
    request.start = directory_;
    request.allowCreateFolder = allowCreate_;
    // The loop repeats until the browser returns an empty path (cancel) or an absolute path naming
    // an existing directory. A relative path is rejected even when it would resolve to a folder.
    for (;;) {
        const QString path = browser(request);
        if (path.isEmpty()) {
            return false;
        }
        const QFileInfo info(path);
        if (QDir::isAbsolutePath(path) && info.isDir()) {
            // cleanPath removes "." and ".." parts and trailing or doubled separators, so
            // "/home/a/../b/" is stored as "/home/b".
            directory_ = QDir::cleanPath(info.absoluteFilePath());
            return true;
        }
        emit pathRejected(path);
    }
}

QString TDirectoryDialog::systemBrowser(const Request& request) {
    QFileDialog::Options options = QFileDialog::ShowDirsOnly;
    if (!request.allowCreateFolder) {
        // A read-only browser offers no button for a new folder.
        options |= QFileDialog::ReadOnly;
    }
    return QFileDialog::getExistingDirectory(request.owner, request.caption, request.start,
                                             options);
}
