// SPDX-License-Identifier: GPL-3.0-or-later
// Everything the main window asks of the person or the desktop that would
// wait for someone: message boxes, the profile name, opening documents and
// addresses. The program uses the message boxes and the desktop's opener;
// tests answer in their own way, so that nothing waits for a person.
// Main thread only.
#pragma once

#include <QString>
#include <QUrl>

#include <optional>

class QDialog;
class QWidget;

class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual void information(QWidget* parent, const QString& caption, const QString& text);
    virtual void error(QWidget* parent, const QString& caption, const QString& text);
    // Yes and No; `defaultYes` chooses the default button. True for Yes.
    virtual bool question(QWidget* parent, const QString& caption, const QString& text,
                          bool defaultYes);
    // A line of text; nothing when cancelled.
    virtual std::optional<QString> askText(QWidget* parent, const QString& caption,
                                           const QString& label);
    // A modal dialog of the window (the file types dialog, the About box);
    // returns its result code.
    virtual int runDialog(QDialog& dialog);
    // Hands a document, folder or address to the desktop; false when it refused.
    virtual bool openUrl(const QUrl& url);
};
