// SPDX-License-Identifier: GPL-3.0-or-later
#include "Dialogs.h"

#include <QDesktopServices>
#include <QDialog>
#include <QInputDialog>
#include <QMessageBox>

void Dialogs::information(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox::information(parent, caption, text);
}

void Dialogs::error(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox::critical(parent, caption, text);
}

// Anything other than Yes, including closing the box without answering, counts as No.
bool Dialogs::question(QWidget* parent, const QString& caption, const QString& text,
                       bool defaultYes) {
    return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No,
                                 defaultYes ? QMessageBox::Yes : QMessageBox::No) ==
           QMessageBox::Yes;
}

std::optional<QString> Dialogs::askText(QWidget* parent, const QString& caption,
                                        const QString& label) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(parent, caption, label, QLineEdit::Normal, QString(), &ok);
    // A cancelled dialog gives no value. An accepted but empty line gives an empty string.
    if (!ok) {
        return std::nullopt;
    }
    return text;
}

int Dialogs::runDialog(QDialog& dialog) {
    // The call blocks until the dialog closes and returns the value that exec reports, such as
    // Accepted or Rejected.
    return dialog.exec();
}

bool Dialogs::openUrl(const QUrl& url) {
    // Returns false when the desktop could not open the URL.
    return QDesktopServices::openUrl(url);
}
