// SPDX-License-Identifier: GPL-3.0-or-later
// The data directory: the XDG folders, the choice (override, portable marker,
// application data, executable folder), the machine-wide list, and the
// uninstall clean-up. Every folder is a temporary one; nothing outside them is
// read or written.
#include "cache/DataDirectory.h"

#include "test_support.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <functional>
#include <vector>

namespace {

using DataDirectory::Environment;

// A machine in a temporary folder: executable folder, user folders and the
// machine-wide folders, all existing.
class Machine : public ::testing::Test {
protected:
    // Creates the executable folder, both user folders and both machine-wide folders under root_
    // and points the environment at them, so each test starts with every candidate present and
    // clears only the ones it needs missing.
    Machine() {
        for (const char* name :
             {"bin", "home/.local/share", "home/.config", "var/lib", "usr/local/share"}) {
            QDir().mkpath(root_.file(QString::fromLatin1(name)));
        }
        environment_.executableDir = path("bin");
        environment_.localAppData = path("home/.local/share");
        environment_.roamingAppData = path("home/.config");
        environment_.commonAppData = path("var/lib");
        environment_.commonDocuments = path("usr/local/share");
    }

    QString path(const char* relative) const { return root_.file(QString::fromLatin1(relative)); }

    TempFolder root_;
    Environment environment_;
    // Declared last, so it is destroyed first, before root_'s destructor runs.
    CurrentDirectoryGuard currentDirectory_;
};

TEST(XdgFolders, MapToTheApplicationDataFolders) {
    struct Case {
        const char* name;
        std::optional<QByteArray> dataHome;
        std::optional<QByteArray> configHome;
        std::optional<QByteArray> home;
        const char* local;
        const char* roaming;
    };
    // An absolute XDG variable is used after cleaning (/x//data/ becomes /x/data, /x/config/../cfg
    // becomes /x/cfg). An unset, empty or relative one falls back to HOME plus .local/share or
    // .config. With no HOME, a folder whose variable is unset comes out empty.
    const std::vector<Case> cases = {
        {"both set", "/x/data", "/x/config", "/x/home", "/x/data", "/x/config"},
        {"unset", std::nullopt, std::nullopt, "/x/home", "/x/home/.local/share", "/x/home/.config"},
        {"empty", "", "", "/x/home", "/x/home/.local/share", "/x/home/.config"},
        {"relative ones are ignored", "data", "./config", "/x/home", "/x/home/.local/share",
         "/x/home/.config"},
        {"cleaned", "/x//data/", "/x/config/../cfg", "/x/home", "/x/data", "/x/cfg"},
        {"no home", std::nullopt, std::nullopt, std::nullopt, "", ""},
        {"only data set", "/x/data", std::nullopt, std::nullopt, "/x/data", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each guard sets its variable for this iteration only, and std::nullopt is the unset
        // case, so Environment::system() sees exactly the case's values.
        EnvironmentGuard data("XDG_DATA_HOME", c.dataHome);
        EnvironmentGuard config("XDG_CONFIG_HOME", c.configHome);
        EnvironmentGuard home("HOME", c.home);
        const Environment environment = Environment::system();
        EXPECT_EQ(environment.localAppData, QString::fromLatin1(c.local));
        EXPECT_EQ(environment.roamingAppData, QString::fromLatin1(c.roaming));
    }
}

TEST(XdgFolders, TheExecutableFolderIsThisProgramsFolder) {
    // The argument becomes overrideDir unchanged, while executableDir comes from the running test
    // program and not from any fixture.
    const Environment environment = Environment::system(QStringLiteral("/some/dir"));
    EXPECT_EQ(environment.executableDir, QCoreApplication::applicationDirPath());
    EXPECT_EQ(environment.overrideDir, QStringLiteral("/some/dir"));
}

TEST_F(Machine, TheChoiceFollowsOverrideMarkerAndApplicationData) {
    struct Case {
        const char* name;
        std::function<void(Environment&)> prepare;
        const char* directory;
        bool portable;
        const char* listFile; // nullptr: no registration
    };
    // The order shown by the cases is an override, then a dorvane.local that is a regular file
    // (portable, in bin), then local data plus Dorvane, then roaming plus Dorvane, then bin. The
    // list is .Dorvane in common data, else common documents, else roaming, and there is none for
    // an override, a portable start or bin.
    const std::vector<Case> cases = {
        {"local application data", [](Environment&) {}, "home/.local/share/Dorvane", false,
         "var/lib/.Dorvane"},
        {"roaming without local", [](Environment& e) { e.localAppData.clear(); },
         "home/.config/Dorvane", false, "var/lib/.Dorvane"},
        {"neither",
         [](Environment& e) {
             e.localAppData.clear();
             e.roamingAppData.clear();
         },
         "bin", false, nullptr},
        {"portable marker", [this](Environment&) { writeFile(path("bin/dorvane.local"), {}); },
         "bin", true, nullptr},
        {"a marker that is a directory",
         [this](Environment&) { QDir().mkdir(path("bin/dorvane.local")); },
         "home/.local/share/Dorvane", false, "var/lib/.Dorvane"},
        {"override beats the marker",
         [this](Environment& e) {
             writeFile(path("bin/dorvane.local"), {});
             // The trailing slash is dropped from the chosen directory, as the expected
             // elsewhere/data shows.
             e.overrideDir = path("elsewhere/data/");
         },
         "elsewhere/data", false, nullptr},
        {"list in the documents folder", [](Environment& e) { e.commonAppData.clear(); },
         "home/.local/share/Dorvane", false, "usr/local/share/.Dorvane"},
        {"list in the roaming folder",
         [](Environment& e) {
             e.commonAppData.clear();
             e.commonDocuments.clear();
         },
         "home/.local/share/Dorvane", false, "home/.config/.Dorvane"},
        {"no folder for the list",
         [](Environment& e) {
             e.commonAppData.clear();
             e.commonDocuments.clear();
             e.roamingAppData.clear();
         },
         "home/.local/share/Dorvane", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share root_, so a marker left by an earlier case, whether file or directory,
        // is removed first; each case also starts from a copy of the fixture's environment.
        QFile::remove(path("bin/dorvane.local"));
        QDir().rmdir(path("bin/dorvane.local"));
        Environment environment = environment_;
        c.prepare(environment);
        const DataDirectory::Choice choice = DataDirectory::choose(environment);
        EXPECT_EQ(choice.directory, path(c.directory));
        EXPECT_EQ(choice.portable, c.portable);
        EXPECT_EQ(choice.listFile, c.listFile != nullptr ? path(c.listFile) : QString());
    }
}

TEST_F(Machine, SelectingCreatesEntersAndRegistersTheDirectory) {
    const DataDirectory::Choice choice = DataDirectory::selectDataDirectory(environment_);
    EXPECT_EQ(choice.directory, path("home/.local/share/Dorvane"));
    EXPECT_TRUE(QFileInfo(choice.directory).isDir());
    EXPECT_EQ(QDir::currentPath(), choice.directory);
    // Selecting creates the directory, makes it current and appends it, followed by a newline, to
    // the list file.
    EXPECT_EQ(readFile(path("var/lib/.Dorvane")), (choice.directory + "\n").toUtf8());

    // The cache and the settings then land there by their bare names.
    writeFile(QStringLiteral("dorvane.ini"), "[x]\n");
    EXPECT_TRUE(QFileInfo(choice.directory + "/dorvane.ini").isFile());
}

TEST_F(Machine, MissingParentsOfTheDataDirectoryAreCreated) {
    // Neither fresh nor anything below it exists, so selecting has to create the whole chain.
    environment_.localAppData = path("fresh/user/share");
    const DataDirectory::Choice choice = DataDirectory::selectDataDirectory(environment_);
    EXPECT_EQ(QDir::currentPath(), path("fresh/user/share/Dorvane"));
    EXPECT_EQ(choice.directory, QDir::currentPath());
}

TEST_F(Machine, APortableStartWritesBesideTheExecutableAndNotTheList) {
    // A marker with content still counts as a marker.
    writeFile(path("bin/dorvane.local"), "ignored content");
    const DataDirectory::Choice choice = DataDirectory::selectDataDirectory(environment_);
    EXPECT_TRUE(choice.portable);
    EXPECT_EQ(QDir::currentPath(), path("bin"));
    // A portable start touches neither the list nor the local data folder.
    EXPECT_FALSE(QFileInfo::exists(path("var/lib/.Dorvane")));
    EXPECT_FALSE(QFileInfo::exists(path("home/.local/share/Dorvane")));
}

TEST_F(Machine, AnOverrideIsEnteredAndNeverRegistered) {
    environment_.overrideDir = path("tests/run1");
    DataDirectory::selectDataDirectory(environment_);
    EXPECT_EQ(QDir::currentPath(), path("tests/run1"));
    EXPECT_FALSE(QFileInfo::exists(path("var/lib/.Dorvane")));
}

TEST_F(Machine, ADataDirectoryThatCannotBeMadeStopsTheStart) {
    writeFile(path("home/blocker"), "a file where a folder should be");
    // A regular file at home/blocker makes home/blocker/Dorvane impossible to create, which must
    // raise Threads::Exception naming that path.
    environment_.localAppData = path("home/blocker");
    try {
        DataDirectory::selectDataDirectory(environment_);
        ADD_FAILURE() << "no exception";
    } catch (const Threads::Exception& failure) {
        EXPECT_EQ(failure.message(), QStringLiteral("Cannot create/change to Data Folder: ") +
                                         path("home/blocker/Dorvane"));
        EXPECT_TRUE(failure.where().known());
    }
}

// A list file that cannot be written (its folder is missing, or a directory
// stands in its place) is ignored: the start goes on.
TEST_F(Machine, AnUnwritableListIsIgnored) {
    struct Case {
        const char* name;
        std::function<void(Environment&)> prepare;
    };
    const std::vector<Case> cases = {
        {"missing folder", [this](Environment& e) { e.commonAppData = path("no/such/folder"); }},
        {"a directory in its place",
         [this](Environment&) { QDir().mkpath(path("var/lib/.Dorvane/sub")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Environment environment = environment_;
        c.prepare(environment);
        // The data directory is still chosen and entered; reading an unwritable list gives
        // nothing, and registering into it reports false.
        const DataDirectory::Choice choice = DataDirectory::selectDataDirectory(environment);
        EXPECT_EQ(QDir::currentPath(), path("home/.local/share/Dorvane"));
        EXPECT_TRUE(DataDirectory::readList(choice.listFile).isEmpty());
        EXPECT_FALSE(DataDirectory::registerDirectory(choice.listFile, choice.directory));
    }
}

TEST_F(Machine, TheListIsSortedUniqueExactAndOnlyWrittenWhenItChanges) {
    const QString list = path("var/lib/.Dorvane");
    // The file holds a duplicate, a blank line and a CRLF ending; readList drops the blank, strips
    // the CR, removes the duplicate and sorts.
    writeFile(list, "/u/zed/Dorvane\n\n/u/ann/Dorvane\r\n/u/zed/Dorvane\n");
    EXPECT_EQ(DataDirectory::readList(list),
              (QStringList{QStringLiteral("/u/ann/Dorvane"), QStringLiteral("/u/zed/Dorvane")}));

    // Already listed: the file stays as it is, even though it is untidy.
    const QByteArray before = readFile(list);
    // Returns false and rewrites nothing when the directory is already listed.
    EXPECT_FALSE(DataDirectory::registerDirectory(list, QStringLiteral("/u/ann/Dorvane")));
    EXPECT_EQ(readFile(list), before);

    // Differing in case is another directory on Linux.
    EXPECT_TRUE(DataDirectory::registerDirectory(list, QStringLiteral("/u/Ann/Dorvane")));
    // Adding rewrites the whole list sorted, unique and LF-terminated; /u/Ann comes before /u/ann
    // because 'A' (65) sorts below 'a' (97).
    EXPECT_EQ(readFile(list), QByteArray("/u/Ann/Dorvane\n/u/ann/Dorvane\n/u/zed/Dorvane\n"));

    // A second start by the same user changes nothing.
    DataDirectory::selectDataDirectory(environment_);
    // The first start added this user's data directory; the second start must leave these bytes
    // exactly as they are.
    const QByteArray afterFirst = readFile(list);
    EXPECT_FALSE(DataDirectory::registerDirectory(list, path("home/.local/share/Dorvane")));
    DataDirectory::selectDataDirectory(environment_);
    EXPECT_EQ(readFile(list), afterFirst);
    // The four entries are /u/Ann, /u/ann, /u/zed and this user's data directory.
    EXPECT_EQ(DataDirectory::readList(list).size(), 4);
}

TEST(Uninstall, TheSwitchIsFoundAnywhereIgnoringCase) {
    struct Case {
        QStringList arguments;
        bool uninstall;
    };
    // Only --uninstall itself counts, in any letter case and at any position; a longer word, a
    // single dash or no dash does not.
    const std::vector<Case> cases = {
        {{"dorvane", "--uninstall"}, true},
        {{"dorvane", "a", "--UnInstall", "b"}, true},
        {{"dorvane"}, false},
        {{"dorvane", "--uninstall-now", "-uninstall", "uninstall"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        EXPECT_EQ(DataDirectory::wantsUninstall(c.arguments), c.uninstall);
    }
}

TEST_F(Machine, TheUninstallDeletesListedDirectoriesTheListAndTheProgramsFiles) {
    // Two users' data directories, one gone already, and lines that are not
    // data directories of this program.
    for (const char* folder : {"users/ann/Dorvane", "users/bob/Dorvane", "users/eve/home"}) {
        QDir().mkpath(path(folder));
    }
    const QString list = path("var/lib/.Dorvane");
    writeFile(list, (path("users/ann/Dorvane") + "\n" + path("users/bob/Dorvane") + "\n" +
                     path("users/gone/Dorvane") + "\n" + path("users/eve/home") + "\n" +
                     "relative/Dorvane\n/\n")
                        .toUtf8());
    // Run by ann, whose data directory is listed: its files go with it. The
    // portable folder's files are named one by one.
    writeFile(path("users/ann/Dorvane/Cache.db"), "x");
    for (const char* name :
         {"Cache.db", "Cache.db-wal", "Cache.db.bak", "Cache.db.bak.10", "Cache.db.bak.2",
          "Cache.db.bak.2-wal", "Cache.db.bak.x", "dorvane.ini", "dorvane.local", "profile.ini"}) {
        writeFile(path("bin/") + name, "x");
    }

    // Only the existing listed data directories, ann and bob, are kept, followed by the list file;
    // the missing gone folder, eve/home, the relative line and / are dropped. ann's Cache.db is
    // not named, because its whole folder is.
    const QStringList inAnn =
        DataDirectory::uninstallTargets(environment_, path("users/ann/Dorvane"));
    EXPECT_EQ(inAnn, (QStringList{path("users/ann/Dorvane"), path("users/bob/Dorvane"), list}));

    std::vector<QStringList> requests;
    // The callback only receives the paths to delete; it is called once for everything.
    DataDirectory::uninstallCleanup([&](const QStringList& paths) { requests.push_back(paths); },
                                    environment_, path("bin"));
    ASSERT_EQ(requests.size(), 1u);
    // After the targets come the executable folder's own files: settings, marker, then the cache
    // with its -wal and numbered backups ordered by number (2 before 10); profile.ini and
    // Cache.db.bak.x are left out.
    EXPECT_EQ(
        requests[0],
        (QStringList{path("users/ann/Dorvane"), path("users/bob/Dorvane"), list,
                     path("bin/dorvane.ini"), path("bin/dorvane.local"), path("bin/Cache.db"),
                     path("bin/Cache.db-wal"), path("bin/Cache.db.bak"), path("bin/Cache.db.bak.2"),
                     path("bin/Cache.db.bak.2-wal"), path("bin/Cache.db.bak.10")}));
    // Nothing is deleted by the clean-up itself.
    EXPECT_TRUE(QFileInfo(path("users/bob/Dorvane")).isDir());
}

TEST_F(Machine, TheUninstallUsesTheCurrentDirectoryAndAsksNothingWhenAllIsGone) {
    ASSERT_TRUE(QDir::setCurrent(path("bin")));
    writeFile(path("bin/dv.except.log"), "x");
    std::vector<QStringList> requests;
    const auto record = [&](const QStringList& paths) { requests.push_back(paths); };

    // With no folder argument, the current directory (bin) is searched, so its crash log is the
    // only path; no list file exists, so no directories are named.
    DataDirectory::uninstallCleanup(record, environment_);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], QStringList{path("bin/dv.except.log")});

    QFile::remove(path("bin/dv.except.log"));
    // With nothing left to delete, the callback is not called at all.
    DataDirectory::uninstallCleanup(record, environment_);
    EXPECT_EQ(requests.size(), 1u);
}

} // namespace
