// SPDX-License-Identifier: GPL-3.0-or-later
// The About box: the program's title and version, the core library's version
// text and the libraries the program is built on.
#pragma once

#include <QDialog>
#include <QString>

class TFormAbout : public QDialog {
    Q_OBJECT

public:
    // `title`: the application title ("Dorvane 0.01").
    explicit TFormAbout(const QString& title, QWidget* parent = nullptr);

    // The text shown: title, version, core version, libraries.
    static QString details(const QString& title);
};
