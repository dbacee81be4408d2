// SPDX-License-Identifier: GPL-3.0-or-later
// Opening documents, folders and web addresses with the desktop without
// blocking the user interface.
//
// Threading contract: ShellExecuteThreaded is called on the main thread. It
// asks its question there, then runs a TExecuter thread and waits for it while
// events keep being dispatched (Threads::Thread::run). ShellHost::open runs on
// that thread; confirmVisit on the main thread.
#pragma once

#include "Threads/Threads.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// What the front end provides: the windows ask with a message box, the command
// line and the tests answer themselves.
class ShellHost {
public:
    virtual ~ShellHost() = default;
    // Asks the person question ("Visit: <address> ?"); true means Yes.
    virtual bool confirmVisit(const QString& question) = 0;
    // Opens target; true when the opener accepted the request. The default
    // starts desktopOpenCommand's program.
    virtual bool open(const QString& target, const QString& parameters, const QString& directory);
};

namespace Shell {

// Makes host the process's shell host (one at a time; main thread). Raises
// std::logic_error when one is installed already.
void install(ShellHost& host);
void uninstall() noexcept;

class Installation {
public:
    explicit Installation(ShellHost& host) { install(host); }
    ~Installation() { uninstall(); }
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;
};

} // namespace Shell

// True for the addresses that are confirmed before they are opened: those
// beginning with "http:", "https:" or "ftp:" (in any case).
bool isWebAddress(const QString& target);

// A program and its arguments, started directly (never through a shell).
struct DesktopCommand {
    QString program;
    QStringList arguments;
    QString workingDirectory; // empty: the current one
};

// How target is opened: without parameters through the desktop's opener
// ("xdg-open" with the address, or with the file or folder as an absolute
// path); with parameters, target is a program started with them (split like a
// command line, quotes respected).
DesktopCommand desktopOpenCommand(const QString& target, const QString& parameters,
                                  const QString& directory);

// One argument for the parameters above: quoted, with its own quotes written
// so that the split gives back exactly `argument` (a file may be named
// 'say "cheese".jpg').
QString quotedParameter(const QString& argument);

// Starts desktopOpenCommand's program detached; true when it started.
bool desktopOpen(const QString& target, const QString& parameters, const QString& directory);

// The thread that opens one target ("ShellExecuteThreaded", priority 1). Its
// exit code is 1 when the opener accepted the request, else 0.
class TExecuter : public Threads::Thread {
public:
    TExecuter(QString target, QString parameters, QString directory, ShellHost* host);

protected:
    std::int32_t execute(void* parameter) override;

private:
    const QString target_;
    const QString parameters_;
    const QString directory_;
    ShellHost* const host_; // may be null: the default opener
};

// Opens target (a file, folder, web address, or a program with parameters).
// Web addresses are confirmed first with the text "Visit: " + target + " ?";
// without an installed host nobody can confirm, and they are refused. Returns
// true when the opener accepted the request.
bool ShellExecuteThreaded(const QString& target, const QString& parameters = {},
                          const QString& directory = {});
