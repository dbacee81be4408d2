// SPDX-License-Identifier: GPL-3.0-or-later
// The decisions of the file types dialog, without a window: which formats are
// listed and ticked, in which order, and what OK writes back to the setting
// "allowedtypes". Pure functions, any thread (except friendlyTypeName's MIME
// database, which is thread-safe too).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace FileTypes {

// One readable format of the core library.
struct Format {
    QString name;           // lower-cased ("jpeg")
    QString description;    // as the library gives it ("JPEG")
    QStringList extensions; // lower-cased, the first is the usual one
};

// One row of the dialog.
struct Row {
    QString name; // the caption
    QString description;
    QString extensions; // the extensions separated by blanks
    QString fileType;   // the friendly name of the first extension, or "N/A"
    QString iconFile;   // "no." + the first extension, for its system icon
    bool popular = false;
    bool ticked = false;
};

// Every readable format of the core library, in the library's order.
QList<Format> libraryFormats();

// The lower-cased names of a comma text, sorted, without duplicates or empty
// names (" JPEG,png,jpeg" -> jpeg | png).
QStringList sortedNames(const QString& commaText);

// The desktop's name for files of `extension` ("jpg" -> "JPEG image"), or
// "N/A" when it knows none.
QString friendlyTypeName(const QString& extension);

// The rows of `formats` (library order), popular when named in `popular`,
// ticked when named in `allowedTypes` (both comma texts, any case).
// `friendly` gives the file type of an extension (friendlyTypeName).
QList<Row> makeRows(const QList<Format>& formats, const QString& allowedTypes,
                    const QString& popular, QString (*friendly)(const QString&) = friendlyTypeName);

// The list order: popular rows first; within a group by name, compared
// locale-aware and case-sensitive.
bool rowBefore(bool popularA, const QString& nameA, bool popularB, const QString& nameB);
// Puts rows into the list order (rows that compare equal keep their order).
void sortRows(QList<Row>& rows);

// What OK does with the names of the ticked rows: their sorted comma text
// without duplicates, or nothing when no row is ticked (the dialog stays open
// with text 1101).
std::optional<QString> okResult(const QStringList& tickedNames);

} // namespace FileTypes
