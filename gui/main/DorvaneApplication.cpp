// SPDX-License-Identifier: GPL-3.0-or-later
#include "DorvaneApplication.h"

#include "Threads/Exceptions.h"
#include "language/Text.h"
#include "language/TextIds.h"

#include <QMessageBox>

DorvaneApplication::DorvaneApplication(int& argc, char** argv) : QApplication(argc, argv) {
    // By default, a critical message box over the active window reports the failure; setReport can
    // replace it.
    report_ = [](const QString& text) {
        QMessageBox::critical(activeWindow(), languageText(TextId::ErrorCaption), text);
    };
}

QString DorvaneApplication::failureText(const std::exception& failure) {
    if (const auto* known = dynamic_cast<const Threads::Exception*>(&failure)) {
        const QString& inner = known->innerMessage();
        // The reason is left out when it is empty or the message already contains it, so the same
        // text is not shown twice.
        if (inner.isEmpty() || known->message().contains(inner)) {
            return known->message();
        }
        return known->message() + QStringLiteral("\n\n") + inner;
    }
    // Failures of any other kind show their what() text, read as UTF-8.
    return QString::fromUtf8(failure.what());
}

bool DorvaneApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& failure) {
        report_(failureText(failure));
    } catch (...) {
        report_(QStringLiteral("Unknown failure"));
    }
    // Reached only after a failure has been reported: the event counts as unhandled and the event
    // loop goes on.
    return false;
}
