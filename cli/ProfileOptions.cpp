// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProfileOptions.h"

#include "search/AcceptFilter.h"
#include "settings/Profiles.h"
#include "settings/Settings.h"
#include "settings/SettingsError.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace Cli {

namespace {

void warn(const QString& text) {
    std::fprintf(stderr, "dorvane-cli: %s\n", qUtf8Printable(text));
}

// The file of the profile, or of the settings file for an empty name.
QString profileFile(const QString& name, const QString& dataDirectory) {
    // An empty name stands for the settings file itself, so the path comes from Settings rather
    // than from the profile list.
    if (name.isEmpty()) {
        return Settings::pathIn(dataDirectory);
    }
    // A name that Profiles::pathOf refuses becomes a UsageError (exit code 2), not a Failure,
    // since the command line itself is at fault.
    try {
        return Profiles::pathOf(dataDirectory, name);
    } catch (const ESettings& refused) {
        throw UsageError(refused.message().toStdString());
    }
}

QString missingText(const QString& name, const QString& file, const QString& dataDirectory) {
    if (name.isEmpty()) {
        return QStringLiteral("there is no settings file %1").arg(file);
    }
    // The message lists the profiles that do exist, or says there are none, so the person can
    // correct the name.
    const QStringList known = Profiles::list(dataDirectory);
    return QStringLiteral("there is no profile \"%1\" in %2 (%3)")
        .arg(name, QDir::toNativeSeparators(dataDirectory),
             known.isEmpty() ? QStringLiteral("no profiles")
                             : QStringLiteral("profiles: ") + known.join(QStringLiteral(", ")));
}

bool given(const SearchOptions& options, const char* option) {
    return options.given.contains(QLatin1String(option));
}

// The profile's format names that this build reads; the others are named.
QString readableTypes(const QStringList& names, const QString& source) {
    // The names are joined into comma text because AcceptFilter::unknownNames reads the same form
    // as --types.
    const QString all = names.join(QLatin1Char(','));
    const QStringList unknown = AcceptFilter::unknownNames(all);
    if (unknown.isEmpty()) {
        return all;
    }
    warn(QStringLiteral("%1: unknown or unreadable format name(s) left out: %2")
             .arg(source, unknown.join(QStringLiteral(", "))));
    // The profile's order is kept and only the names reported as unknown are dropped.
    QStringList kept;
    for (const QString& name : names) {
        if (!unknown.contains(name)) {
            kept.append(name);
        }
    }
    return kept.join(QLatin1Char(','));
}

} // namespace

// Each setting is overwritten only when its option is absent from options.given, so the command
// line always wins over the profile.
void applyProfile(SearchOptions& options, const QString& dataDirectory) {
    if (!options.profile) {
        return;
    }
    const QString& name = *options.profile;
    const QString file = profileFile(name, dataDirectory);
    // The file is checked before it is read, so a missing profile ends the command as a Failure
    // with the known profiles named.
    if (!QFileInfo(file).isFile()) {
        throw Failure(missingText(name, file, dataDirectory).toStdString());
    }
    const Settings settings{IniFile(file)};
    const QString source = name.isEmpty() ? file : QStringLiteral("profile \"%1\"").arg(name);

    // The saved folder list is used only when no folder was given and the settings ask for
    // autoload; each entry is made absolute and cleaned to match SearchOptions::folders.
    if (options.folders.isEmpty() && settings.listAutoload()) {
        for (const QString& folder : settings.listAutoloadList()) {
            options.folders.append(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
        }
    }
    // This check comes after autoload, so it fails only when neither the command line nor the
    // profile names a folder.
    if (options.folders.isEmpty()) {
        throw Failure(QStringLiteral("%1 lists no folders to search; name them on the command line")
                          .arg(source)
                          .toStdString());
    }
    if (!given(options, "--threshold")) {
        options.threshold = settings.threshold();
    }
    if (!given(options, "--mode")) {
        // For an unknown search type, options.mode keeps its current value (Normal by default) and
        // a warning is printed.
        if (const auto mode = searchModeOf(settings.searchType())) {
            options.mode = *mode;
        } else {
            warn(QStringLiteral("%1: no search mode %2; searching in the normal mode")
                     .arg(source)
                     .arg(settings.searchType()));
        }
    }
    if (!given(options, "--threads")) {
        options.threads = settings.numThreads();
        // For example, 300 becomes 256 with a warning; lower values, including 0 for the machine's
        // default, pass unchanged.
        if (options.threads > MaxThreads) {
            warn(QStringLiteral("%1: %2 threads are too many; using %3")
                     .arg(source)
                     .arg(options.threads)
                     .arg(MaxThreads));
            options.threads = MaxThreads;
        }
    }
    if (!given(options, "--no-recurse")) {
        options.recurse = settings.listRecurse();
    }
    if (!given(options, "--types")) {
        options.types = readableTypes(settings.allowedTypes(), source);
        // An empty list must not reach acceptFilterOf, which would read it as "the default types"
        // and quietly search formats the profile never chose.
        if (options.types.isEmpty()) {
            throw Failure(QStringLiteral("%1 accepts no format this program reads")
                              .arg(source)
                              .toStdString());
        }
    }
    if (!given(options, "--no-cache")) {
        options.useCache = settings.cacheMC();
    }
    if (!given(options, "--no-not-a-match")) {
        options.useNotAMatch = settings.cacheNM();
    }
}

} // namespace Cli
