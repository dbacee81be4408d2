// SPDX-License-Identifier: GPL-3.0-or-later
// Running dorvane-cli (DORVANE_CLI, set by the test target) as a person
// would, and what it answered.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStringList>

struct Outcome {
    int exitCode = -1; // -1 when it crashed or did not finish
    QByteArray out;
    QByteArray err;
};

// Waits for a started dorvane-cli (killed after four minutes).
inline Outcome finish(QProcess& process) {
    Outcome outcome;
    if (!process.waitForFinished(240000)) {
        process.kill();
        process.waitForFinished();
        outcome.err = "did not finish";
        return outcome;
    }
    outcome.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.out = process.readAllStandardOutput();
    outcome.err = process.readAllStandardError();
    return outcome;
}

inline Outcome runCli(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral(DORVANE_CLI), arguments);
    return finish(process);
}
