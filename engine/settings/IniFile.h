// SPDX-License-Identifier: GPL-3.0-or-later
// A settings file held in memory as a whole: sections of key=value entries in
// file order. Reads and writes change only memory; save() writes the file.
//
// Names: section names and keys are compared ignoring case ("Config" and
// "config" are one section), as people editing such files by hand expect;
// an existing entry keeps the spelling it has in the file. Values are kept
// exactly (without the blanks around them, which the file cannot tell apart
// from layout).
//
// Everything the program does not know survives a save: other sections and
// keys, comments, and lines that are no entry (see IniText.h for how lines
// are read). Reading never throws: a missing, unreadable or damaged file
// yields what can be read, possibly nothing, and every missing key reads as
// the caller's default.
//
// Not thread-safe; one owner uses it on one thread.
#pragma once

#include "settings/IniText.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>

class IniFile {
public:
    enum class Reload { No, Yes };

    // An empty file without a name.
    IniFile() = default;

    // The content of `fileName`; empty when it is missing, not a regular
    // file, or cannot be read.
    explicit IniFile(const QString& fileName);

    // The file that save() writes.
    const QString& fileName() const noexcept { return fileName_; }

    // Points the object at another file. Reload::Yes replaces the content
    // with that file's (by the rules of the constructor); Reload::No keeps
    // the content, so that the next save() writes it to the new file.
    void rename(const QString& fileName, Reload reload);

    // Section names in file order, and the keys of one section in file order
    // (empty when the section is missing).
    QStringList sections() const;
    QStringList keys(QStringView section) const;
    bool hasKey(QStringView section, QStringView key) const;

    // The value of the first entry `key` in `section`; `fallback` when there
    // is none. An entry with an empty value reads as the empty text.
    QString readString(QStringView section, QStringView key, const QString& fallback = {}) const;

    // A decimal integer ("-12", "+7"); `fallback` when the entry is missing,
    // is not a whole decimal number, or does not fit the type.
    int readInteger(QStringView section, QStringView key, int fallback) const;
    std::int64_t readInt64(QStringView section, QStringView key, std::int64_t fallback) const;

    // True when the entry is a non-zero integer, false when it is zero;
    // `fallback` when it is missing or not an integer.
    bool readBool(QStringView section, QStringView key, bool fallback) const;

    // Sets the first entry `key` of `section`, adding the entry at the end of
    // the section, and the section at the end of the file, when missing.
    // Raises ESettings, changing nothing, when the line would not read back as
    // this entry: a line break anywhere, blanks around the section or key
    // name, a '=' in the key, or a line that would read as a comment or a
    // section header. Every entry read from a file can be written back.
    void writeString(QStringView section, QStringView key, const QString& value);
    void writeInteger(QStringView section, QStringView key, std::int64_t value); // decimal
    void writeBool(QStringView section, QStringView key, bool value);            // 1 or 0

    // Writes the whole content to fileName(), or to `fileName`, atomically:
    // a temporary file beside it is written and flushed, then renamed over
    // the old one, so a crash or a failure never leaves half a file and
    // leaves an old file as it was. Raises ESettings naming the file and the
    // reason when the file cannot be written; the content stays as it is.
    void save() const;
    void saveTo(const QString& fileName) const;

private:
    const IniLine* find(QStringView section, QStringView key) const;
    void load();
    void reindex();

    QString fileName_;
    IniContent content_;
    // Case-folded names -> positions in content_; keys map to their first
    // entry. Lines are only ever added, so positions stay valid.
    QHash<QString, qsizetype> sectionIndex_;
    QList<QHash<QString, qsizetype>> keyIndex_; // parallel to content_.sections
};
