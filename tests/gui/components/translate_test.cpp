// SPDX-License-Identifier: GPL-3.0-or-later
// Every key of the dialogs' sections in the built-in language document finds
// its control and puts its text there, in each language.
#include "LanguageWidgets.h"
#include "components/FormRechooseDrive.h"
#include "components/FormTypes.h"
#include "key_lookup.h"
#include "language/LanguageManager.h"
#include "language/XMLNode.h"
#include "test_support.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

using KeyLookup::findByName;
using KeyLookup::NoFailure;

// What a person sees of `property` on `object`, in the form the document
// writes it (Columns as the unescaped comma text's items joined by "|").
std::optional<QString> shown(QObject* object, const QString& property) {
    // Only widgets carry the checked properties. Anything else gives nullopt, which fails the
    // has_value assertion in checkEveryKey.
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) {
        return std::nullopt;
    }
    // Property names match without regard to case. Hint is the tool tip and Name is the accessible
    // name.
    if (property.compare("Hint", Qt::CaseInsensitive) == 0) {
        return widget->toolTip();
    }
    if (property.compare("Name", Qt::CaseInsensitive) == 0) {
        return widget->accessibleName();
    }
    if (property.compare("Caption", Qt::CaseInsensitive) == 0) {
        // Caption is the window title for a top-level widget, otherwise a label's or button's
        // text. Other widget kinds give nullopt.
        if (widget->isWindow()) {
            return widget->windowTitle();
        }
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            return label->text();
        }
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            return button->text();
        }
    }
    if (property.compare("Columns", Qt::CaseInsensitive) == 0) {
        if (auto* tree = qobject_cast<QTreeWidget*>(widget)) {
            QStringList headers;
            // Header texts are joined with "|" to compare with the document's parsed comma text.
            for (int i = 0; i < tree->columnCount(); ++i) {
                headers << tree->headerItem()->text(i);
            }
            return headers.join('|');
        }
    }
    return std::nullopt;
}

// Document text is unescaped first. A Columns value is also split as comma text, so three column
// names compare as "x|y|z".
QString expected(const QString& property, const QString& text) {
    if (property.compare("Columns", Qt::CaseInsensitive) == 0) {
        return Language::parseCommaText(Language::unescape(text)).join('|');
    }
    return Language::unescape(text);
}

// Translates `component` into each language of the built-in document and
// checks every key of its section there.
void checkEveryKey(QObject* component, const QString& section) {
    NoFailure failure;
    TLanguageManager manager(TLanguageManager::resource(), QLocale(QLocale::English), failure);
    // The parsed document is only checked to be non-null; the keys are read through each
    // language's own node.
    const std::unique_ptr<TXMLNode> document = TXMLNode::parse(TLanguageManager::resource());
    ASSERT_NE(document, nullptr);

    for (const QString& language : {QStringLiteral("English"), QStringLiteral("German")}) {
        SCOPED_TRACE(language.toStdString());
        const TLanguage* lang = manager.language(language);
        ASSERT_NE(lang, nullptr);
        // setLanguage comes before translate, so the component holds this language's texts when
        // they are compared with the same language's keys.
        manager.setLanguage(language);
        manager.translate(component, Language::widgetTable());

        const TXMLNode* keys = lang->node()->byId(section);
        ASSERT_NE(keys, nullptr) << "no section " << section.toStdString();
        const std::vector<const TXMLNode*> entries = keys->elementsNamed("key");
        // Requiring at least eight keys keeps an empty or cut-short section from passing without
        // checking anything.
        EXPECT_GE(entries.size(), 8u);
        for (const TXMLNode* key : entries) {
            const QString id = key->attribute("id");
            SCOPED_TRACE(id.toStdString());
            // An id such as A.B.Caption is a path. Its last part names the property, and the
            // earlier parts name children found one inside the other from the component. A
            // one-part id checks the component itself.
            QStringList path = id.split('.');
            const QString property = path.takeLast();
            QObject* target = component;
            for (const QString& name : path) {
                // Once a step finds nothing, the target stays null for the rest of the path.
                target = target != nullptr ? findByName(target, name) : nullptr;
            }
            ASSERT_NE(target, nullptr) << "no control for the key";
            const std::optional<QString> text = shown(target, property);
            ASSERT_TRUE(text.has_value()) << "the control shows no " << property.toStdString();
            EXPECT_EQ(*text, expected(property, key->text()));
        }
    }
}

TEST(Translate, EveryKeyOfTFormTypes) {
    // One known type is enough for the dialog to build every control its keys name.
    TFormTypes dialog("png", nullptr, {{"png", "Portable Network Graphics", {"png"}}});
    checkEveryKey(&dialog, "TFormTypes");
}

TEST(Translate, EveryKeyOfTFormRechooseDrive) {
    // One mounted volume is enough for the drive dialog to build its controls.
    TFormRechooseDrive dialog("1a2b|old disk", {volume(1, "/", "root")});
    checkEveryKey(&dialog, "TFormRechooseDrive");
}

} // namespace
