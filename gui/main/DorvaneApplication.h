// SPDX-License-Identifier: GPL-3.0-or-later
// The program's application object. A failure that escapes an event handler
// ends up here: it is shown to the person, and the program goes on.
#pragma once

#include <QApplication>
#include <QString>

#include <functional>

class DorvaneApplication : public QApplication {
    Q_OBJECT

public:
    // Shows the text of a failure that reached the event loop.
    using Report = std::function<void(const QString& text)>;

    DorvaneApplication(int& argc, char** argv);

    // Replaces the error box (tests record instead).
    void setReport(Report report) { report_ = std::move(report); }

    bool notify(QObject* receiver, QEvent* event) override;

    // The text shown for a failure: its message, then its reason when it
    // has one of its own.
    static QString failureText(const std::exception& failure);

private:
    Report report_;
};
