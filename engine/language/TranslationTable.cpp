// SPDX-License-Identifier: GPL-3.0-or-later
#include "language/TranslationTable.h"

#include <QLocale>
#include <QMetaProperty>
#include <QVariant>

#include <algorithm>

namespace Language {

// Builds the result in one pass; unknown escapes add nothing, so "a\qb" becomes "ab".
QString unescape(const QString& text) {
    QString out;
    // The result is never longer than the input, so one reservation suffices.
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\\') {
            out.append(c);
            continue;
        }
        // A backslash as the last character ends the loop with nothing appended.
        if (++i >= text.size()) {
            break;
        }
        switch (text.at(i).unicode()) {
        case u'\\':
            out.append(u'\\');
            break;
        case u'n':
            out.append(u'\n');
            break;
        case u'r':
            out.append(u'\r');
            break;
        case u't':
            out.append(u'\t');
            break;
        default:
            break;
        }
    }
    return out;
}

QStringList parseCommaText(const QString& text) {
    QStringList items;
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Any code unit up to and including space counts as blank; a position past the end never does,
    // so every skipping loop stops at the end.
    const auto blank = [&](qsizetype at) { return at < n && text.at(at).unicode() <= u' '; };
    while (blank(i)) {
        ++i;
    }
    while (i < n) {
        QString item;
        if (text.at(i) == u'"') {
            ++i;
            while (i < n) {
                if (text.at(i) == u'"') {
                    // A doubled quote inside quotes yields one quote and the item goes on.
                    if (i + 1 < n && text.at(i + 1) == u'"') {
                        item.append(u'"');
                        i += 2;
                        continue;
                    }
                    // The closing quote ends the item; a quote that is never closed takes the rest
                    // of the text.
                    ++i;
                    break;
                }
                item.append(text.at(i++));
            }
        } else {
            const qsizetype start = i;
            // An unquoted item ends at a blank or a comma, so "a,,b" gives "a", an empty item for
            // the second comma, then "b".
            while (i < n && text.at(i).unicode() > u' ' && text.at(i) != u',') {
                ++i;
            }
            item = text.mid(start, i - start);
        }
        items.append(item);
        while (blank(i)) {
            ++i;
        }
        if (i < n && text.at(i) == u',') {
            // Only a comma on the very last position adds the empty item here: "a," gives "a" and
            // "".
            if (i + 1 == n) {
                items.append(QString());
            }
            do {
                ++i;
            } while (blank(i));
        }
    }
    return items;
}

TranslationTable& TranslationTable::bind(const QString& property, Accepts accepts, Setter setter) {
    m_entries.push_back(Entry{property, std::move(accepts), std::move(setter)});
    return *this;
}

TranslationTable& TranslationTable::bindProperty(const QString& property, const QMetaObject& type,
                                                 const QByteArray& qtName) {
    const QMetaObject* base = &type;
    return bind(
        property,
        [base, qtName](const QObject* o) {
            const QMetaObject* meta = o->metaObject();
            // The entry serves only objects of the class that also declare the property writable;
            // others fall through to earlier entries.
            if (!meta->inherits(base)) {
                return false;
            }
            const int index = meta->indexOfProperty(qtName.constData());
            return index >= 0 && meta->property(index).isWritable();
        },
        QtProperty{qtName});
}

namespace {

bool readInteger(const QString& text, qint64& value) {
    bool ok = false;
    // Trimmed decimal only; "12abc" or a value beyond 64 bits fails and leaves the property
    // untouched.
    value = text.trimmed().toLongLong(&ok, 10);
    return ok;
}

bool readNumber(const QString& text, double& value) {
    bool ok = false;
    // The C locale fixes the point as separator whatever the system locale, so "1,5" fails.
    value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok;
}

// Only a translation with at least as many items replaces the list: a shorter
// one would drop entries that the window relies on.
template <class Count, class Replace>
void replaceList(QObject* target, const QString& text, Count count, Replace replace) {
    const QStringList items = parseCommaText(text);
    // Example: a list of 4 items is replaced by "a,b,c,d,e" but kept when the text gives only
    // "a,b".
    if (items.size() >= count(target)) {
        replace(target, items);
    }
}

void applyQtProperty(const QByteArray& name, QObject* target, const QString& text) {
    const QMetaObject* meta = target->metaObject();
    // The entry's accepts check already found this property, so the index is valid.
    const QMetaProperty p = meta->property(meta->indexOfProperty(name.constData()));
    // Enum properties are skipped even though their values are integers.
    if (p.isEnumType()) {
        return;
    }
    switch (p.metaType().id()) {
    case QMetaType::QString:
        p.write(target, unescape(text));
        break;
    case QMetaType::QStringList:
        replaceList(
            target, text, [&p](QObject* o) { return p.read(o).toStringList().size(); },
            [&p](QObject* o, const QStringList& items) { p.write(o, items); });
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Char16:
    case QMetaType::Char32:
    case QMetaType::QChar: {
        qint64 value = 0;
        if (readInteger(text, value)) {
            // The qint64 variant is converted to the property's own type by the write.
            p.write(target, QVariant::fromValue(value));
        }
        break;
    }
    case QMetaType::Double:
    case QMetaType::Float: {
        double value = 0;
        if (readNumber(text, value)) {
            p.write(target, QVariant::fromValue(value));
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

bool TranslationTable::apply(QObject* target, const QString& property, const QString& text) const {
    // Searching from the back makes the entry bound last win among those that match the name
    // ignoring case and accept the object.
    const auto entry = std::find_if(m_entries.rbegin(), m_entries.rend(), [&](const Entry& e) {
        return e.property.compare(property, Qt::CaseInsensitive) == 0 && e.accepts(target);
    });
    if (entry == m_entries.rend()) {
        return false;
    }
    const Setter& setter = entry->setter;
    if (const auto* s = std::get_if<Text>(&setter)) {
        s->set(target, unescape(text));
    } else if (const auto* s = std::get_if<List>(&setter)) {
        replaceList(target, text, s->count, s->replace);
    } else if (const auto* s = std::get_if<Items>(&setter)) {
        const QStringList items = parseCommaText(text);
        // Example: an object with 3 items and the text "a,b" gets only items 0 and 1 set.
        const qsizetype n = std::min(s->count(target), items.size());
        for (qsizetype i = 0; i < n; ++i) {
            s->set(target, i, items.at(i));
        }
    } else if (const auto* s = std::get_if<Integer>(&setter)) {
        qint64 value = 0;
        if (readInteger(text, value)) {
            s->set(target, value);
        }
    } else if (const auto* s = std::get_if<Number>(&setter)) {
        double value = 0;
        if (readNumber(text, value)) {
            s->set(target, value);
        }
    } else if (const auto* s = std::get_if<QtProperty>(&setter)) {
        applyQtProperty(s->name, target, text);
    }
    // True means an entry served the object, even when the text was unparseable or a list was too
    // short to replace.
    return true;
}

} // namespace Language
