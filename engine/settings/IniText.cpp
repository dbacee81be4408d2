// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/IniText.h"

#include <QHash>
#include <QStringDecoder>
#include <QStringList>

namespace {

// Only the space and the control characters: other Unicode spaces may be
// part of a name, and unquoted list items keep them.
bool isBlank(QChar c) {
    return c.unicode() <= u' ';
}

// Binary junk, not text a person wrote: such a line is left out, so that
// the next save writes a clean file.
bool holdsControlCharacters(QStringView text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < u' ' && u != u'\t') || (u >= 0x7F && u <= 0x9F)) {
            return true;
        }
    }
    return false;
}

QStringView trimmed(QStringView text) {
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    return text.sliced(begin, end - begin);
}

// The UTF-8 decoder drops a byte order mark (U+FEFF) that opens a line's
// bytes; one behind blanks is dropped here too, so that no line reads
// differently once its blanks are gone, as they are when it is written.
QStringView withoutLeadingMarks(QStringView line) {
    while (!line.isEmpty() && line.front() == QChar(0xFEFF)) {
        line = trimmed(line.sliced(1));
    }
    return line;
}

QString decodeUtf8Line(QByteArrayView line) {
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(line);
    if (utf8.hasError()) {
        return QString::fromLatin1(line);
    }
    return text;
}

// The UTF-16 decoder passes unpaired surrogates through, and UTF-8 cannot
// write them; read them as the replacement character a save would store, so
// that nothing reads differently after a save.
void replaceLoneSurrogates(QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            text[i] = QChar::ReplacementCharacter;
        }
    }
}

QStringList splitLines(QStringView text) {
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            lines.append(text.sliced(start, i - start).toString());
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    lines.append(text.sliced(start).toString());
    return lines;
}

// Lines are split on the bytes before decoding UTF-8, so that one bad line
// does not spoil how the others are read; CR and LF never occur inside a
// UTF-8 sequence.
QStringList decodeLines(QByteArrayView bytes) {
    const bool utf16le = bytes.startsWith("\xFF\xFE");
    const bool utf16be = bytes.startsWith("\xFE\xFF");
    if (utf16le || utf16be) {
        QStringDecoder utf16(utf16le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        QString text = utf16.decode(bytes.sliced(2));
        replaceLoneSurrogates(text);
        return splitLines(text);
    }
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        bytes = bytes.sliced(3);
    }
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r' || bytes[i] == '\n') {
            lines.append(decodeUtf8Line(bytes.sliced(start, i - start)));
            if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
                ++i;
            }
            start = i + 1;
        }
    }
    lines.append(decodeUtf8Line(bytes.sliced(start)));
    return lines;
}

void appendLine(QByteArray& out, const IniLine& line) {
    out += (line.kept ? line.value : line.key + u'=' + line.value).toUtf8();
    out += '\n';
}

} // namespace

IniContent parseIni(QByteArrayView bytes) {
    IniContent content;
    QHash<QString, qsizetype> sectionIndex; // case-folded name -> position
    QList<IniLine>* target = &content.preamble;
    const QStringList lines = decodeLines(bytes);
    for (const QString& raw : lines) {
        const QStringView line = withoutLeadingMarks(trimmed(raw));
        if (line.isEmpty() || holdsControlCharacters(line)) {
            continue;
        }
        if (line.front() == u';' || line.front() == u'#') {
            target->append(IniLine{{}, line.toString(), true});
            continue;
        }
        if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
            const QString name = trimmed(line.sliced(1, line.size() - 2)).toString();
            const auto found = sectionIndex.constFind(name.toCaseFolded());
            if (found != sectionIndex.cend()) {
                target = &content.sections[*found].lines;
            } else {
                sectionIndex.insert(name.toCaseFolded(), content.sections.size());
                content.sections.append(IniSection{name, {}});
                target = &content.sections.back().lines;
            }
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0) {
            target->append(IniLine{{}, line.toString(), true});
        } else {
            target->append(IniLine{trimmed(line.first(equals)).toString(),
                                   trimmed(line.sliced(equals + 1)).toString(), false});
        }
    }
    return content;
}

QByteArray formatIni(const IniContent& content) {
    QByteArray out;
    for (const IniLine& line : content.preamble) {
        appendLine(out, line);
    }
    for (const IniSection& section : content.sections) {
        if (!out.isEmpty()) {
            out += '\n';
        }
        out += '[' + section.name.toUtf8() + "]\n";
        for (const IniLine& line : section.lines) {
            appendLine(out, line);
        }
    }
    return out;
}
