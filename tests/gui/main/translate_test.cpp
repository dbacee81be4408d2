// SPDX-License-Identifier: GPL-3.0-or-later
// Every key of the window's language section reaches a control, in English
// and in German, and a language change keeps the person's rule order.
#include "test_support.h"

#include "language/TranslationTable.h"
#include "language/XMLNode.h"

#include <QAction>
#include <QGroupBox>
#include <QListWidget>

namespace {

using MainTest::WindowTest;

// The object a key's path names: each name (ignoring case) is searched among
// the direct children first, then deeper, below the previous object.
QObject* resolve(QObject* root, const QStringList& names) {
    // Each name is searched breadth first below the object found for the previous name, so the
    // nearest match wins over a deeper one. The first name that matches nothing ends the search
    // with null.
    QObject* current = root;
    for (const QString& name : names) {
        QObject* found = nullptr;
        QList<QObject*> level = current->children();
        // The loop stops at the first match or when a level has no children left. A match breaks
        // out before the rest of that level is collected, which does not matter because the search
        // is over.
        while (found == nullptr && !level.isEmpty()) {
            QList<QObject*> next;
            for (QObject* child : level) {
                if (child->objectName().compare(name, Qt::CaseInsensitive) == 0) {
                    found = child;
                    break;
                }
                next << child->children();
            }
            level = next;
        }
        if (found == nullptr) {
            return nullptr;
        }
        current = found;
    }
    return current;
}

// The language manager is one shared instance, so a language chosen in one test would carry over
// into the next.
class Translation : public WindowTest {
protected:
    void TearDown() override {
        // This runs before the window fixture's own teardown, so the next test starts in English.
        TLanguageManager::instance()->setLanguage(QStringLiteral("English"));
        WindowTest::TearDown();
    }
};

TEST_F(Translation, EveryKeyOfTheSectionFindsItsControl) {
    TFormMain& window = open();
    // The same table that the window uses to apply a key's text to a control's property.
    const Language::TranslationTable table = TFormMain::translationTable();
    TLanguageManager& manager = *TLanguageManager::instance();
    // Both languages must name the same controls. A key missing from one file only shows up in
    // that language's pass.
    for (const QString& language : {QStringLiteral("English"), QStringLiteral("German")}) {
        SCOPED_TRACE(language.toStdString());
        const TLanguage* texts = manager.language(language);
        ASSERT_NE(texts, nullptr);
        const TXMLNode* section = texts->node()->byId(QStringLiteral("TFormMain"));
        ASSERT_NE(section, nullptr);
        const std::vector<const TXMLNode*> keys = section->elementsNamed(QStringLiteral("key"));
        // A lower bound, so that an empty or cut-off section fails here instead of passing with no
        // keys checked.
        EXPECT_GT(keys.size(), 60u);
        for (const TXMLNode* key : keys) {
            const QString id = key->attribute(QStringLiteral("id"));
            SCOPED_TRACE(id.toStdString());
            // An id such as "A.B.caption" splits into the path A, B and the property caption.
            QStringList path = id.split(u'.');
            const QString property = path.takeLast();
            QObject* target = resolve(&window, path);
            ASSERT_NE(target, nullptr) << "no control";
            // The apply call returns false when the table has no way to set that property on that
            // kind of object.
            EXPECT_TRUE(table.apply(target, property, key->text())) << "no property";
        }
    }
}

TEST_F(Translation, GermanKeepsTheRuleOrderAndTheTitleOfAbout) {
    // Rule 8 first and rule 7 second, so item 0 of the list is rule 8's text and item 2 is rule
    // 0's.
    writeSettings("[config]\nsaoorder=8,7,0,1,2,3,4,5,6\n");
    open();
    TLanguageManager::instance()->setLanguage(QStringLiteral("German"));
    EXPECT_EQ(child<QGroupBox>("Prefs")->title(), QStringLiteral("Einstellungen"));
    EXPECT_TRUE(child<QAction>("About")->text().startsWith(QStringLiteral("Über Dorvane")));
    auto* rules = child<QListWidget>("SAO");
    // The order must survive the retranslation of the list's texts.
    EXPECT_EQ(window->ruleOrder(), (QList<int>{8, 7, 0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(rules->item(0)->text(), QStringLiteral("Rechte Datei"));
    EXPECT_EQ(rules->item(2)->text(), QStringLiteral("Keine"));

    // The choice is remembered for the next start.
    close();
    // Closing the window is what writes the language into the settings file.
    EXPECT_TRUE(readFile(settingsFile()).contains("language=German"));
    open();
    // On the next start the language comes back from the settings written above.
    EXPECT_EQ(TLanguageManager::instance()->currentName(), QStringLiteral("German"));
    EXPECT_EQ(child<QListWidget>("SAO")->item(0)->text(), QStringLiteral("Rechte Datei"));
}

} // namespace
