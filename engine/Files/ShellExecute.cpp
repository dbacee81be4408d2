// SPDX-License-Identifier: GPL-3.0-or-later
// The engine needs QtCore only, so the desktop's opener is started as the
// program "xdg-open" rather than through QDesktopServices (QtGui).
#include "Files/ShellExecute.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>

#include <atomic>
#include <stdexcept>

namespace {

std::atomic<ShellHost*> installedHost{nullptr};

// "scheme:" as in URLs; a path never starts like that on Linux unless it is
// relative and holds a colon early, which the opener would misread anyway.
bool hasScheme(const QString& target) {
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]+:"));
    return scheme.match(target).hasMatch();
}

} // namespace

bool ShellHost::open(const QString& target, const QString& parameters, const QString& directory) {
    return desktopOpen(target, parameters, directory);
}

namespace Shell {

void install(ShellHost& host) {
    ShellHost* expected = nullptr;
    if (!installedHost.compare_exchange_strong(expected, &host)) {
        throw std::logic_error("A shell host is already installed");
    }
}

void uninstall() noexcept {
    installedHost.store(nullptr);
}

} // namespace Shell

bool isWebAddress(const QString& target) {
    for (const char* prefix : {"http:", "https:", "ftp:"}) {
        if (target.startsWith(QLatin1String(prefix), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

QString quotedParameter(const QString& argument) {
    // Inside quotes the split reads three quotes as one literal quote.
    QString escaped = argument;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

DesktopCommand desktopOpenCommand(const QString& target, const QString& parameters,
                                  const QString& directory) {
    DesktopCommand command;
    command.workingDirectory = directory;
    if (!parameters.isEmpty()) {
        command.program = target;
        command.arguments = QProcess::splitCommand(parameters);
        return command;
    }
    command.program = QStringLiteral("xdg-open");
    if (hasScheme(target)) {
        command.arguments = {target};
    } else {
        // Absolute, so that a name beginning with '-' is never read as an option.
        const QDir base(directory.isEmpty() ? QDir::currentPath() : directory);
        command.arguments = {QDir::cleanPath(base.absoluteFilePath(target))};
    }
    return command;
}

bool desktopOpen(const QString& target, const QString& parameters, const QString& directory) {
    const DesktopCommand command = desktopOpenCommand(target, parameters, directory);
    return QProcess::startDetached(command.program, command.arguments, command.workingDirectory);
}

TExecuter::TExecuter(QString target, QString parameters, QString directory, ShellHost* host)
    : Threads::Thread(QStringLiteral("ShellExecuteThreaded"), 1), target_(std::move(target)),
      parameters_(std::move(parameters)), directory_(std::move(directory)), host_(host) {}

std::int32_t TExecuter::execute(void*) {
    const bool accepted = host_ != nullptr ? host_->open(target_, parameters_, directory_)
                                           : desktopOpen(target_, parameters_, directory_);
    return accepted ? 1 : 0;
}

bool ShellExecuteThreaded(const QString& target, const QString& parameters,
                          const QString& directory) {
    ShellHost* host = installedHost.load();
    if (isWebAddress(target)) {
        if (host == nullptr ||
            !host->confirmVisit(QStringLiteral("Visit: ") + target + QStringLiteral(" ?"))) {
            return false;
        }
    }
    TExecuter executer(target, parameters, directory, host);
    return executer.run() != 0;
}
