// SPDX-License-Identifier: GPL-3.0-or-later
// The folder chooser: a title, a starting folder and the chosen folder, over
// QFileDialog::getExistingDirectory. The browser itself can be replaced (tests
// answer it without a modal dialog).
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class TDirectoryDialog : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(QString Directory READ directory WRITE setDirectory)

public:
    // What the browser is asked: owner window (may be null), title, the
    // folder selected when it opens, and whether it may offer to create a
    // folder. It returns the chosen path, or an empty text when cancelled.
    struct Request {
        QWidget* owner = nullptr;
        QString caption;
        QString start;
        bool allowCreateFolder = false;
    };
    using Browser = std::function<QString(const Request& request)>;

    // `owner` is the window the browser belongs to (and this object's parent);
    // null: the application's active window.
    explicit TDirectoryDialog(QWidget* owner = nullptr);

    QString caption() const { return caption_; }
    void setCaption(const QString& caption) { caption_ = caption; }
    QString directory() const { return directory_; }
    void setDirectory(const QString& directory) { directory_ = directory; }
    bool allowCreateFolder() const { return allowCreate_; }
    void setAllowCreateFolder(bool allow) { allowCreate_ = allow; }

    // Replaces the browser of this dialog; an empty function restores the
    // default.
    void setBrowser(Browser browser) { browser_ = std::move(browser); }
    // Replaces the browser of every dialog that has none of its own (for
    // tests of windows that make their dialogs themselves). Main thread only.
    static void setDefaultBrowser(Browser browser);

    // Shows the browser, starting at Directory. True when a folder was
    // chosen: Directory is then its clean absolute path. A path that is not an
    // existing folder is rejected: pathRejected is emitted and the browser is
    // shown again, until a folder is chosen or the browser is cancelled.
    bool Execute();

    // QFileDialog::getExistingDirectory (folders only, no new-folder button
    // unless allowed).
    static QString systemBrowser(const Request& request);

signals:
    void pathRejected(const QString& path);

private:
    QPointer<QWidget> owner_;
    QString caption_;
    QString directory_;
    bool allowCreate_ = false;
    Browser browser_;
};
