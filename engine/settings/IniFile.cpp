// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/IniFile.h"

#include "settings/SettingsError.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcSettings, "dorvane.settings")

namespace {

// Lookups and both indexes go through the same case folding, so "Config" and "CONFIG" reach one
// entry; any lookup that skipped it would miss entries stored under other spellings.
QString folded(QStringView name) {
    return name.toString().toCaseFolded();
}

bool hasLineBreak(QStringView text) {
    return text.contains(u'\n') || text.contains(u'\r');
}

// As IniText.h: the characters up to the space, which reading drops.
bool hasOuterBlank(QStringView text) {
    // An empty text has no ends to test. Otherwise a character at or below U+0020 at either end
    // would be trimmed away on reading, so a key " a" would read back as "a".
    return !text.isEmpty() && (text.front().unicode() <= u' ' || text.back().unicode() <= u' ');
}

// Why a line "key=value" in [section] would not read back as that entry;
// empty when it would.
QString unwritable(QStringView section, QStringView key, QStringView value) {
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value)) {
        return QStringLiteral("a line break cannot be stored");
    }
    if (hasOuterBlank(section) || hasOuterBlank(key)) {
        return QStringLiteral("blanks around a name cannot be stored");
    }
    if (key.contains(u'=')) {
        return QStringLiteral("a key cannot contain '='");
    }
    // parseIni takes any line starting with ';' or '#' as a comment, so key ";x" would come back
    // as a kept line with no entry.
    if (key.startsWith(u';') || key.startsWith(u'#')) {
        return QStringLiteral("the line would read as a comment");
    }
    // Key "[a" with value "b]" gives the line "[a=b]", which starts with '[' and ends with ']' and
    // so reads as the header of section "a=b".
    if (key.startsWith(u'[') && value.endsWith(u']')) {
        return QStringLiteral("the line would read as a section header");
    }
    return {};
}

} // namespace

// Loading at once keeps content_ and the two indexes consistent from the start.
IniFile::IniFile(const QString& fileName) : fileName_(fileName) {
    load();
}

void IniFile::rename(const QString& fileName, Reload reload) {
    fileName_ = fileName;
    if (reload == Reload::Yes) {
        load();
    }
}

void IniFile::load() {
    // Content is reset first, so a failed read leaves empty content rather than the previous
    // file's.
    content_ = IniContent();
    const QFileInfo info(fileName_);
    // Only a regular file: opening a pipe or a device could block or never end.
    if (!fileName_.isEmpty() && info.exists()) {
        QFile file(fileName_);
        if (!info.isFile()) {
            qCWarning(lcSettings).noquote()
                << "Cannot read" << fileName_ << "(not a regular file); using the defaults";
        } else if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcSettings).noquote()
                << "Cannot read" << fileName_ << "(" + file.errorString() + ");"
                << "using the defaults";
        } else {
            content_ = parseIni(file.readAll());
        }
    }
    // This runs on every path, including failures, so the indexes of any earlier content are
    // cleared.
    reindex();
}

// Both indexes are rebuilt from content_, and each keyIndex_ element is appended in section order
// so position s belongs to section s.
void IniFile::reindex() {
    sectionIndex_.clear();
    keyIndex_.clear();
    for (qsizetype s = 0; s < content_.sections.size(); ++s) {
        const IniSection& section = content_.sections[s];
        sectionIndex_.insert(folded(section.name), s);
        QHash<QString, qsizetype> keys;
        for (qsizetype l = 0; l < section.lines.size(); ++l) {
            const IniLine& line = section.lines[l];
            // Kept lines have an empty key and are skipped, so a comment can never be found as an
            // entry.
            if (!line.kept) {
                const QString key = folded(line.key);
                // With "a=1" followed by "A=2", the index holds position 0: reads give 1 and
                // writes change that line, while the second line stays in the file untouched.
                if (!keys.contains(key)) { // the first entry wins
                    keys.insert(key, l);
                }
            }
        }
        keyIndex_.append(std::move(keys));
    }
}

const IniLine* IniFile::find(QStringView section, QStringView key) const {
    const auto s = sectionIndex_.constFind(folded(section));
    if (s == sectionIndex_.cend()) {
        return nullptr;
    }
    // Indexing keyIndex_ by the section's position relies on keyIndex_ being kept parallel to
    // content_.sections.
    const auto l = keyIndex_[*s].constFind(folded(key));
    if (l == keyIndex_[*s].cend()) {
        return nullptr;
    }
    return &content_.sections[*s].lines[*l];
}

QStringList IniFile::sections() const {
    QStringList names;
    names.reserve(content_.sections.size());
    for (const IniSection& section : content_.sections) {
        names.append(section.name);
    }
    return names;
}

// Every non-kept line is listed, so a key that occurs twice in the section appears twice here.
QStringList IniFile::keys(QStringView section) const {
    QStringList names;
    const auto s = sectionIndex_.constFind(folded(section));
    if (s != sectionIndex_.cend()) {
        for (const IniLine& line : content_.sections[*s].lines) {
            if (!line.kept) {
                names.append(line.key);
            }
        }
    }
    return names;
}

bool IniFile::hasKey(QStringView section, QStringView key) const {
    return find(section, key) != nullptr;
}

QString IniFile::readString(QStringView section, QStringView key, const QString& fallback) const {
    const IniLine* line = find(section, key);
    return line != nullptr ? line->value : fallback;
}

int IniFile::readInteger(QStringView section, QStringView key, int fallback) const {
    const IniLine* line = find(section, key);
    if (line == nullptr) {
        return fallback;
    }
    bool ok = false;
    // Base 10 only: "12abc", an empty value or a number beyond int range all leave ok false and
    // give the fallback.
    const int value = line->value.toInt(&ok, 10);
    return ok ? value : fallback;
}

std::int64_t IniFile::readInt64(QStringView section, QStringView key, std::int64_t fallback) const {
    const IniLine* line = find(section, key);
    if (line == nullptr) {
        return fallback;
    }
    bool ok = false;
    const std::int64_t value = line->value.toLongLong(&ok, 10);
    return ok ? value : fallback;
}

bool IniFile::readBool(QStringView section, QStringView key, bool fallback) const {
    const IniLine* line = find(section, key);
    if (line == nullptr) {
        return fallback;
    }
    bool ok = false;
    // Parsed as a 64-bit integer, so "2" and "-1" read as true, "0" as false, and "yes" as the
    // fallback.
    const std::int64_t value = line->value.toLongLong(&ok, 10);
    return ok ? value != 0 : fallback;
}

void IniFile::writeString(QStringView section, QStringView key, const QString& value) {
    // Validation comes before any change, so a throw leaves content_ and both indexes as they
    // were.
    if (const QString reason = unwritable(section, key, value); !reason.isEmpty()) {
        throw ESettings(QStringLiteral("Cannot store [%1] %2 in the settings: %3")
                            .arg(section.toString(), key.toString(), reason),
                        reason);
    }
    const QString sectionName = folded(section);
    auto s = sectionIndex_.constFind(sectionName);
    if (s == sectionIndex_.cend()) {
        // The new section's position is the old section count, and keyIndex_ gains its empty map
        // in the same step to stay parallel.
        s = sectionIndex_.insert(sectionName, content_.sections.size());
        content_.sections.append(IniSection{section.toString(), {}});
        keyIndex_.append(QHash<QString, qsizetype>());
    }
    QList<IniLine>& lines = content_.sections[*s].lines;
    QHash<QString, qsizetype>& keys = keyIndex_[*s];
    const QString keyName = folded(key);
    const auto l = keys.constFind(keyName);
    if (l != keys.cend()) {
        // An existing entry keeps the key spelling it has in the file; only its value changes.
        lines[*l].value = value;
    } else {
        // The position is taken before the append, so it is the index of the line appended next.
        keys.insert(keyName, lines.size());
        lines.append(IniLine{key.toString(), value, false});
    }
}

void IniFile::writeInteger(QStringView section, QStringView key, std::int64_t value) {
    // This goes through writeString, so the section and key are validated the same way; the
    // decimal digits of a number never trip the value checks.
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(QStringView section, QStringView key, bool value) {
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::save() const {
    saveTo(fileName_);
}

void IniFile::saveTo(const QString& fileName) const {
    // fail always throws, so no code after a call to it runs.
    const auto fail = [&](const QString& reason) {
        throw ESettings(
            QStringLiteral("Cannot write the settings file %1: %2").arg(fileName, reason), reason);
    };
    if (fileName.isEmpty()) {
        fail(QStringLiteral("no file name"));
    }
    // QSaveFile writes a temporary file beside the target, flushes it to the
    // disk and renames it over the target only when everything succeeded.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        fail(file.errorString());
    }
    const QByteArray bytes = formatIni(content_);
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        // After cancelWriting the temporary file is discarded instead of renamed, so the target
        // keeps its old content.
        file.cancelWriting();
        fail(reason);
    }
    // commit is the step that renames the temporary file over the target; if it fails, the old
    // file stays.
    if (!file.commit()) {
        fail(file.errorString());
    }
}
