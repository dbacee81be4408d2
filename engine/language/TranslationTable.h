// SPDX-License-Identifier: GPL-3.0-or-later
// How the keys of a window section reach a window's objects. A key such as
// "ButtonNext.Caption" names an object of the window and a property of the
// language document; each window brings a table that says, per property name
// and kind of object, which Qt property or setter receives the text. The
// table also decides how the text is read: as a text (with escapes), as a
// list of items (comma text), or as a number.
//
// QtCore only: widget-specific entries are written by the windows (see
// forms/LanguageWidgets.h for the common ones).
#pragma once

#include <QByteArray>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>
#include <variant>
#include <vector>

namespace Language {

// The escapes of the language document: backslash-backslash gives a
// backslash, \n a line feed, \r a carriage return, \t a tab; a backslash
// before any other character drops both (a backslash at the end drops itself).
QString unescape(const QString& text);

// Comma text: items separated by commas; an item in double quotes may hold
// commas and blanks ("" inside quotes is one quote); outside quotes blanks and
// control characters separate items too. A comma at the very end adds an empty
// item. An empty or blank text gives no items.
QStringList parseCommaText(const QString& text);

class TranslationTable {
public:
    // The text after escape processing.
    struct Text {
        std::function<void(QObject*, const QString&)> set;
    };
    // A list replaced as a whole, but only by a text with at least as many
    // items as the object holds now (a shorter translation is incomplete).
    struct List {
        std::function<qsizetype(QObject*)> count;
        std::function<void(QObject*, const QStringList&)> replace;
    };
    // Items set one by one, as many as both the object and the text have.
    struct Items {
        std::function<qsizetype(QObject*)> count;
        std::function<void(QObject*, qsizetype, const QString&)> set;
    };
    // A decimal integer; other texts are ignored.
    struct Integer {
        std::function<void(QObject*, qint64)> set;
    };
    // A decimal number with a point; other texts are ignored.
    struct Number {
        std::function<void(QObject*, double)> set;
    };
    // A declared Qt property; its type decides the kind: QString is a text,
    // QStringList a list, integer and character types an integer, double and
    // float a number; properties of other types are left alone.
    struct QtProperty {
        QByteArray name;
    };
    using Setter = std::variant<Text, List, Items, Integer, Number, QtProperty>;
    using Accepts = std::function<bool(const QObject*)>;

    // The most general entry. `property` is the document's property name
    // (compared ignoring case); `accepts` decides whether the entry serves an
    // object. Where several entries serve an object, the one bound last wins,
    // so specific entries are bound after general ones.
    TranslationTable& bind(const QString& property, Accepts accepts, Setter setter);

    // Entries for objects of class T (and its subclasses). `set`, `count` and
    // `replace` are member function pointers or callables taking a T*.
    template <class T, class F>
    TranslationTable& text(const QString& property, F set) {
        return bind(property, isA<T>(),
                    Text{[set](QObject* o, const QString& s) { std::invoke(set, cast<T>(o), s); }});
    }
    template <class T, class C, class F>
    TranslationTable& list(const QString& property, C count, F replace) {
        return bind(property, isA<T>(),
                    List{[count](QObject* o) { return qsizetype(std::invoke(count, cast<T>(o))); },
                         [replace](QObject* o, const QStringList& l) {
                             std::invoke(replace, cast<T>(o), l);
                         }});
    }
    template <class T, class C, class F>
    TranslationTable& items(const QString& property, C count, F set) {
        return bind(property, isA<T>(),
                    Items{[count](QObject* o) { return qsizetype(std::invoke(count, cast<T>(o))); },
                          [set](QObject* o, qsizetype i, const QString& s) {
                              std::invoke(set, cast<T>(o), i, s);
                          }});
    }
    template <class T, class F>
    TranslationTable& integer(const QString& property, F set) {
        return bind(property, isA<T>(),
                    Integer{[set](QObject* o, qint64 v) { std::invoke(set, cast<T>(o), v); }});
    }
    template <class T, class F>
    TranslationTable& number(const QString& property, F set) {
        return bind(property, isA<T>(),
                    Number{[set](QObject* o, double v) { std::invoke(set, cast<T>(o), v); }});
    }
    // The Qt property `qtName` of objects of class T that declare it.
    template <class T = QObject>
    TranslationTable& property(const QString& property, const QByteArray& qtName) {
        return bindProperty(property, T::staticMetaObject, qtName);
    }

    // Puts the raw text of a key (as read from the document, escapes still in
    // it) onto `target` through the entry that serves it. Returns false when no
    // entry serves the object; nothing is changed then.
    bool apply(QObject* target, const QString& property, const QString& text) const;

private:
    template <class T>
    static Accepts isA() {
        return [](const QObject* o) { return o->metaObject()->inherits(&T::staticMetaObject); };
    }
    template <class T>
    static T* cast(QObject* o) {
        return static_cast<T*>(o);
    }
    TranslationTable& bindProperty(const QString& property, const QMetaObject& type,
                                   const QByteArray& qtName);

    struct Entry {
        QString property;
        Accepts accepts;
        Setter setter;
    };
    std::vector<Entry> m_entries;
};

} // namespace Language
