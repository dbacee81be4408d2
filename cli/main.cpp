// SPDX-License-Identifier: GPL-3.0-or-later
// dorvane-cli: the program's search, signatures and comparisons without a
// display. Errors go to stderr with exit code 1, usage errors with 2.
#include "CacheCommand.h"
#include "FileCommands.h"
#include "Options.h"
#include "SearchCommand.h"

#include "gfl/GFLGlue.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <exception>

namespace {

int run(const QStringList& arguments) {
    if (arguments.isEmpty() || arguments[0] == QLatin1String("--help") ||
        arguments[0] == QLatin1String("-h") || arguments[0] == QLatin1String("help")) {
        const bool asked = !arguments.isEmpty();
        std::fputs(qUtf8Printable(Cli::usage()), asked ? stdout : stderr);
        return asked ? 0 : 2;
    }
    // The core library runs for the whole command.
    const GFL::GFLGlue core;
    const QString command = arguments[0];
    const QStringList words = arguments.mid(1);
    if (command == QLatin1String("search")) {
        return Cli::searchCommand(Cli::parseSearch(words), stdout);
    }
    if (command == QLatin1String("signature")) {
        return Cli::signatureCommand(Cli::parseFiles(words), stdout);
    }
    if (command == QLatin1String("compare")) {
        return Cli::compareCommand(Cli::parseCompare(words), stdout);
    }
    if (command == QLatin1String("cache")) {
        return Cli::cacheCommand(Cli::parseCache(words), stdout);
    }
    throw Cli::UsageError(
        QStringLiteral("unknown command \"%1\" (search, signature, compare, cache)")
            .arg(command)
            .toStdString());
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("dorvane-cli"));
    try {
        return run(QCoreApplication::arguments().mid(1));
    } catch (const Cli::UsageError& error) {
        std::fprintf(stderr, "dorvane-cli: %s\n%s", error.what(), qUtf8Printable(Cli::usage()));
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dorvane-cli: %s\n", error.what());
        return 1;
    }
}
