// SPDX-License-Identifier: GPL-3.0-or-later
// The program's settings file, "dorvane.ini" in the data directory, read and
// written by meaning. Each accessor reads its entry of SettingKeys.h and gives
// that table's default when the entry is missing or cannot be read; setters
// change memory only, save() writes the file.
//
// The program writes only the entries of section "config" and the update
// stamp (and whole profile files, Profiles.h); the other sections change by
// hand or through the update file (UpdateMerge.h), so they have no setters.
//
// Not thread-safe: the main window owns one and uses it on the main thread;
// the command line opens its own.
#pragma once

#include "settings/IniFile.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>

class Settings {
public:
    // The settings file's name in the data directory.
    static inline const QString FileName = QStringLiteral("dorvane.ini");

    // "<dataDirectory>/dorvane.ini".
    static QString pathIn(const QString& dataDirectory);

    // Opens "<dataDirectory>/dorvane.ini"; a missing or unreadable file gives
    // the defaults and is created by the first save().
    explicit Settings(const QString& dataDirectory);

    // Reads and writes the given file (a profile, for the command line).
    explicit Settings(IniFile file);

    // The file itself, for the profile operations and the update merge.
    IniFile& file() noexcept { return file_; }
    const IniFile& file() const noexcept { return file_; }

    // Writes the file; raises ESettings (IniFile::save).
    void save() const { file_.save(); }

    // Section config.
    int searchType() const; // -1 none, else the mode code (0 ... 4); not checked
    int threshold() const;  // clamped to 0 ... 100, the range of the threshold slider
    bool autoNullDelete() const;
    bool listRecurse() const;
    bool listAutoload() const;
    bool cacheMC() const;
    bool cacheNM() const;
    bool lowPriority() const;
    bool deleteBroken() const;
    QStringList listAutoloadList() const; // the folders, without empty items
    QList<int> saoOrder() const;          // empty when any item is not an integer
    QStringList allowedTypes() const;     // the format names, lower-cased
    QString language() const;

    void setSearchType(int value);
    void setThreshold(int value);
    void setAutoNullDelete(bool value);
    void setListRecurse(bool value);
    void setListAutoload(bool value);
    void setCacheMC(bool value);
    void setCacheNM(bool value);
    void setLowPriority(bool value);
    void setDeleteBroken(bool value);
    // A folder whose name holds a line break cannot be stored in one line of
    // the file and is left out.
    void setListAutoloadList(const QStringList& folders);
    void setSaoOrder(const QList<int>& order);
    void setAllowedTypes(const QStringList& names);
    void setLanguage(const QString& name);

    // Section tweaks and the others.
    int saoLevel() const; // the auto-delete limit
    bool noBin() const;   // deletions skip the trash
    QString alternateImgApp() const;
    int numThreads() const;         // a value below 1 gives defaultThreadCount()
    QStringList chooseFrom() const; // threshold preset items, as written (ThresholdPresets.h)
    QString homepage() const;
    bool helpInstalled() const;

    // When the update file was last merged, in seconds since 1970 (0: never).
    std::int64_t updateStamp() const;
    void setUpdateStamp(std::int64_t secondsSince1970);

private:
    IniFile file_;
};
