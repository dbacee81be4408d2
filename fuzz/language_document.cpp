// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the language document reader: the XML tree with its lookups, and the
// language manager built on the document, which switches to every language it
// found, reads messages and puts a section's texts onto a small set of objects.
#include "language/LanguageManager.h"
#include "language/TranslationTable.h"
#include "language/XMLNode.h"

#include <QByteArray>
#include <QLocale>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

// Records instead of ending the process.
class QuietFailure final : public Language::Failure {
public:
    void showError(const QString&, const QString&) override {}
    void exitProcess(int) override {}
};

// Sinks of the table's setters, so that every kind of entry does some work.
QStringList items{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
qint64 integer = 0;
double number = 0;

Language::TranslationTable makeTable() {
    Language::TranslationTable table;
    table.property<QObject>(QStringLiteral("Caption"), "objectName")
        .list<QObject>(
            QStringLiteral("Lines"), [](QObject*) { return items.size(); },
            [](QObject*, const QStringList& list) { items = list.mid(0, 8); })
        .items<QObject>(
            QStringLiteral("Items"), [](QObject*) { return items.size(); },
            [](QObject*, qsizetype i, const QString& s) { items[i] = s; })
        .integer<QObject>(QStringLiteral("Tag"), [](QObject*, qint64 v) { integer = v; })
        .number<QObject>(QStringLiteral("Ratio"), [](QObject*, double v) { number = v; });
    return table;
}

void walk(const TXMLNode& root) {
    for (const TXMLNode* key : root.elementsNamed(QStringLiteral("key"))) {
        (void)key->text();
        (void)key->attribute(QStringLiteral("name"));
        (void)root.byId(key->id());
    }
    (void)root.byId(QStringLiteral("meta"));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray document(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const std::unique_ptr<TXMLNode> root = TXMLNode::parse(document);
    walk(*root);

    QuietFailure failure;
    std::unique_ptr<TLanguageManager> manager;
    try {
        manager = std::make_unique<TLanguageManager>(document, QLocale(QLocale::German), failure);
    } catch (const Language::Error&) {
        return 0; // a message id that is no number: refused with a message
    }
    const Language::TranslationTable table = makeTable();
    QObject component;
    QObject child(&component);
    child.setObjectName(QStringLiteral("Child"));
    QObject grandChild(&child);
    grandChild.setObjectName(QStringLiteral("Inner"));
    manager->translate(&component, table);

    const QStringList names = manager->names();
    for (const QString& name : names) {
        manager->setLanguage(name);
        (void)manager->describe();
        for (qint32 id : {0, 1, 2, 100, -1}) {
            (void)manager->text(id);
        }
    }
    return 0;
}
