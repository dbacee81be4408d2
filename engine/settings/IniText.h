// SPDX-License-Identifier: GPL-3.0-or-later
// The text of an INI file and its lines, both ways. Pure functions: nothing
// here touches the disk, and nothing throws on damaged text.
//
// Reading, line by line (a line ends at CR LF, LF or CR):
//   - the characters up to the space (blanks and control characters, not
//     other Unicode spaces) around a line are dropped, and empty lines; so
//     are byte order marks (U+FEFF) at its start;
//   - a line that starts with ';' or '#' is a comment;
//   - "[name]" starts the section `name` (blanks inside the brackets dropped);
//     a later header of the same name, ignoring case, continues that section;
//   - a line with '=' is an entry: the key is the text before the first '=',
//     the value the text after it, each without the blanks around it;
//   - any other line, including "[name" without its ']', is kept as it is in
//     the section it stands in, so that nothing a person wrote gets lost.
//   Lines before the first header form the preamble.
// Encoding: a UTF-16 byte order mark selects UTF-16; otherwise the text is
// UTF-8 (a UTF-8 byte order mark is dropped), and a line that is not valid
// UTF-8 is read as Latin-1, so that every byte of a legacy 8-bit file keeps a
// character.
//
// Writing gives UTF-8 without a byte order mark and LF line ends: the
// preamble, then each section as its header and its lines, a blank line
// between the parts. Entries are written as "key=value".
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// One line of a section: an entry, or a line kept as it was read.
struct IniLine {
    QString key;       // an entry's key; empty for a kept line
    QString value;     // an entry's value, or the whole kept line
    bool kept = false; // true for comments and lines that are no entry
};

struct IniSection {
    QString name;
    QList<IniLine> lines;
};

struct IniContent {
    QList<IniLine> preamble;
    QList<IniSection> sections; // each name once, ignoring case; in file order
};

IniContent parseIni(QByteArrayView bytes);

QByteArray formatIni(const IniContent& content);
