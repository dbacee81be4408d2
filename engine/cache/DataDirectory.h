// SPDX-License-Identifier: GPL-3.0-or-later
// The data directory: where the cache "Cache.db", the settings "dorvane.ini"
// and the settings profiles live. The program chooses it once at start, before
// any window exists, and makes it the current directory; every later access
// uses bare file names. A machine-wide list of the data directories in use
// lets the uninstall clean-up find them all.
//
// The choice, in order:
//   1. a directory given on the command line or by a test (overrideDir);
//   2. the folder of the executable when the portable marker "dorvane.local"
//      (a file, not a directory) lies beside it;
//   3. "<local application data>/Dorvane", that is $XDG_DATA_HOME/Dorvane
//      (~/.local/share/Dorvane), else "<roaming application data>/Dorvane",
//      that is $XDG_CONFIG_HOME/Dorvane (~/.config/Dorvane);
//   4. the folder of the executable.
// Only case 3 is registered, in the list file ".Dorvane" in the first folder
// that exists of /var/lib, /usr/local/share and the roaming folder. A list
// file that cannot be read counts as empty; one that cannot be written is
// ignored (for anyone but the administrator, /var/lib is not writable).
//
// Paths are compared and stored exactly: on Linux /home/Ann and /home/ann are
// two directories.
//
// Threads: selectDataDirectory and uninstallCleanup run on the main thread at
// the start of the process, before other threads exist (they change the
// process's current directory). The other functions may run on any thread.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace DataDirectory {

// The name of the data directory below the application-data folder.
inline const QString FolderName = QStringLiteral("Dorvane");
// The machine-wide list file's name.
inline const QString ListFileName = QStringLiteral(".Dorvane");
// The portable marker beside the executable.
inline const QString PortableMarker = QStringLiteral("dorvane.local");

// Where the choice looks. Every folder is absolute, or empty when the system
// has none. system() asks the system; tests fill it in by hand.
struct Environment {
    QString executableDir;   // the folder of the running program
    QString localAppData;    // $XDG_DATA_HOME, else $HOME/.local/share
    QString roamingAppData;  // $XDG_CONFIG_HOME, else $HOME/.config
    QString commonAppData;   // /var/lib when it exists
    QString commonDocuments; // /usr/local/share when it exists
    QString overrideDir;     // the data directory given by the caller, if any

    // The folders of this process and user. An XDG variable that is unset,
    // empty or not absolute is ignored, as the XDG base directory rules say.
    static Environment system(const QString& overrideDir = QString());
};

// The outcome of the choice.
struct Choice {
    QString directory;     // the data directory, absolute and clean
    bool portable = false; // chosen by the portable marker
    QString listFile;      // where the directory is registered; empty: nowhere
};

// The choice, without changing anything. Reads only whether the marker exists.
Choice choose(const Environment& environment);

// The list file: ".Dorvane" in the first non-empty of commonAppData,
// commonDocuments and roamingAppData; empty when all are empty.
QString listFileOf(const Environment& environment);

// The list's entries, sorted, without duplicates or empty lines; empty when
// the file is missing or unreadable.
QStringList readList(const QString& listFile);

// Adds the directory to the list file. Writes only when the list's text
// changes (sorted, without duplicates); true when it wrote. A failure to write
// returns false and is otherwise ignored.
bool registerDirectory(const QString& listFile, const QString& directory);

// Chooses the data directory, creates it with its parents, makes it the
// current directory, and registers it. Raises Threads::Exception
// "Cannot create/change to Data Folder: <directory>" when it cannot be entered.
Choice selectDataDirectory(const Environment& environment = Environment::system());

// True when one of the arguments is "--uninstall", ignoring case.
bool wantsUninstall(const QStringList& arguments);

// What the uninstall clean-up deletes, in order: every directory of the list
// (only absolute paths ending in "/Dorvane": a damaged or edited list never
// costs a person their home folder), the list file itself, then the files the
// program keeps in `dataDirectory` ("Cache", "dv.except.log", "dorvane.ini",
// "dorvane.local", and "Cache.db" with its log, shared-memory and backup
// files, numbered backups included). Only entries that exist are named, and none that lies inside a
// directory named before it.
QStringList uninstallTargets(const Environment& environment, const QString& dataDirectory);

// Deletes the given paths (files or whole directories) in one request. The
// program passes the file-operation service's deletion.
using DeleteFunction = std::function<void(const QStringList& paths)>;

// The uninstall clean-up, run after selectDataDirectory: hands
// uninstallTargets(environment, dataDirectory) to remove in one call, unless
// there is nothing to delete. dataDirectory defaults to the current directory.
void uninstallCleanup(const DeleteFunction& remove,
                      const Environment& environment = Environment::system(),
                      const QString& dataDirectory = QString());

} // namespace DataDirectory
