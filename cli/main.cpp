// SPDX-License-Identifier: GPL-3.0-or-later
// dorvane-cli: the program's search, signatures and comparisons without a
// display. Errors go to stderr with exit code 1, usage errors with 2, an
// interrupted search ends with 130.
#include "CacheCommand.h"
#include "FileCommands.h"
#include "Options.h"
#include "SearchCommand.h"

#include "gfl/GFLGlue.h"

#include <dorvane/core.h>

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <exception>

namespace {

int run(const QStringList& arguments) {
    if (arguments.isEmpty()) {
        std::fputs(qUtf8Printable(Cli::usage()), stderr);
        return 2;
    }
    const QString& first = arguments[0];
    if (first == QLatin1String("help")) {
        std::fputs(qUtf8Printable(Cli::usage(arguments.value(1))), stdout);
        return 0;
    }
    if (Cli::asksForHelp(arguments)) {
        std::fputs(qUtf8Printable(Cli::usage(first)), stdout);
        return 0;
    }
    // The core library runs for the whole command.
    const GFL::GFLGlue core;
    if (first == QLatin1String("--version")) {
        // The core library's text names its decoders and the processor it tuned for.
        std::printf("dorvane-cli %s\n%s\n", DORVANE_VERSION, coreGetVersion());
        return 0;
    }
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
        std::fprintf(stderr, "dorvane-cli: %s\n%s", error.what(),
                     qUtf8Printable(Cli::usage(QCoreApplication::arguments().value(1))));
        return 2;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dorvane-cli: %s\n", error.what());
        return 1;
    }
}
