// SPDX-License-Identifier: GPL-3.0-or-later
// Writing one screenshot: the widget as drawn, into directory/name.png, its
// path printed for the person who runs the program.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QWidget>

#include <cstdio>

inline bool saveScreenshot(QWidget& widget, const QString& directory, const QString& name) {
    QCoreApplication::processEvents();
    const QString path = QDir(directory).filePath(name + QStringLiteral(".png"));
    if (!widget.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qUtf8Printable(path));
        return false;
    }
    std::printf("%s\n", qUtf8Printable(path));
    return true;
}
