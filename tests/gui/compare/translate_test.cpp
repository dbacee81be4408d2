// SPDX-License-Identifier: GPL-3.0-or-later
// Every key of the window's section in the built-in language document finds
// its control and puts its text there, in English and in German.
#include "LanguageWidgets.h"
#include "compare/TFormCompareImages.h"
#include "compare_support.h"
#include "key_lookup.h"
#include "language/LanguageManager.h"
#include "language/XMLNode.h"

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QLabel>

#include <memory>
#include <optional>

namespace {

using KeyLookup::findByName;
using KeyLookup::NoFailure;

// What a person sees of property on object.
std::optional<QString> shown(QObject* object, const QString& property) {
    // Actions are tested before widgets because a QAction is not a QWidget: for an action only
    // "Caption" (its text) and "Hint" (its tool tip) are readable, and any other property gives
    // nullopt.
    if (auto* action = qobject_cast<QAction*>(object)) {
        if (property == "Caption") {
            return action->text();
        }
        if (property == "Hint") {
            return action->toolTip();
        }
        return std::nullopt;
    }
    // An object that is neither an action nor a widget has nothing to show, so it yields nullopt
    // and the caller's assertion fails for that key.
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr) {
        return std::nullopt;
    }
    if (property == "Hint") {
        return widget->toolTip();
    }
    // "Name" is read as the accessible name, the text a screen reader announces, not as the object
    // name used to find the control.
    if (property == "Name") {
        return widget->accessibleName();
    }
    // A top-level window's caption is its title and is tested before the widget kinds. A widget
    // that is not a label, button or group box falls through to nullopt.
    if (property == "Caption") {
        if (widget->isWindow()) {
            return widget->windowTitle();
        }
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            return label->text();
        }
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            return button->text();
        }
        if (auto* group = qobject_cast<QGroupBox*>(widget)) {
            return group->title();
        }
    }
    return std::nullopt;
}

class CompareTranslate : public CompareFolder {};

TEST_F(CompareTranslate, EveryKeyFindsItsControlInEachLanguage) {
    TMatrix& first = picture("photo-aqua.jpg", "a.jpg");
    TMatrix& second = picture("photo-garden.jpg", "b.jpg");
    // Two pictures are loaded so the window has a second image to compare against the first, not
    // only a single side.
    TFormCompareImages window(host_, {}, first, {{&second, 3}});

    NoFailure failure;
    // The manager starts in English, and NoFailure is handed in to take any failure report.
    TLanguageManager manager(TLanguageManager::resource(), QLocale(QLocale::English), failure);
    const std::unique_ptr<TXMLNode> document = TXMLNode::parse(TLanguageManager::resource());
    ASSERT_NE(document, nullptr);
    for (const QString& language : {QStringLiteral("English"), QStringLiteral("German")}) {
        SCOPED_TRACE(language.toStdString());
        manager.setLanguage(language);
        // setLanguage has to come before translate so the controls get that language's texts. In
        // the German pass the window already carries English texts, so the checks show that every
        // key is overwritten.
        manager.translate(&window, Language::widgetTable());
        const TXMLNode* section = manager.language(language)->node()->byId("TFormCompareImages");
        ASSERT_NE(section, nullptr);
        // An empty section would let the inner loop pass without checking anything, hence the
        // assertion that keys exist.
        const std::vector<const TXMLNode*> keys = section->elementsNamed("key");
        ASSERT_FALSE(keys.empty());
        for (const TXMLNode* key : keys) {
            const QString id = key->attribute("id");
            SCOPED_TRACE(id.toStdString());
            // The last dot-separated part names the property and the rest is a path of object
            // names. For example "GroupFile1.LabelPath1.Caption" walks to GroupFile1, then to
            // LabelPath1 inside it, and reads "Caption".
            QStringList path = id.split('.');
            const QString property = path.takeLast();
            QObject* target = &window;
            for (const QString& name : path) {
                // Once a name is not found, target stays null for the rest of the path, so the
                // assertion below reports the key instead of the lookup crashing.
                target = target != nullptr ? findByName(target, name) : nullptr;
            }
            ASSERT_NE(target, nullptr) << "no control for the key";
            const std::optional<QString> text = shown(target, property);
            ASSERT_TRUE(text.has_value()) << "the control shows no " << property.toStdString();
            // The key's text is unescaped before comparing, so escape sequences stored in the
            // document do not count as mismatches.
            EXPECT_EQ(*text, Language::unescape(key->text()));
        }
    }
}

// The controls the window's behaviour and a later language document may
// address, beyond those the document names today.
TEST_F(CompareTranslate, EveryNamedControlExists) {
    TMatrix& first = picture("photo-aqua.jpg", "a.jpg");
    TFormCompareImages window(host_, {}, first, {});
    // findChild searches all descendants by object name, so each name must belong to some object
    // below the window, however deeply nested.
    const char* names[] = {
        "Small1",        "Small2",          "ScrollBox1",    "ScrollBox2",     "Full1",
        "Full2",         "Icon1",           "Icon2",         "ImgSAO1",        "ImgSAO2",
        "ButtonSmall",   "ButtonFull",      "ButtonDelete1", "ButtonDelete2",  "ButtonSwap1",
        "ButtonSwap2",   "ButtonDeleteAll", "ButtonSAO",     "GroupFile1",     "GroupFile2",
        "LabelPath1",    "LabelPath2",      "LabelSAOD",     "LabelSAO",       "LabelCompD",
        "LabelComp",     "ButtonPrevious",  "ButtonNext",    "ButtonFastStep", "ButtonAbort",
        "Scroller",      "CtxPopup",        "CtxOpen",       "CtxOpenFolder",  "CtxDelete",
        "CtxDeleteBoth", "CtxSwap",         "CtxWCM",        "CtxProperties",
    };
    for (const char* name : names) {
        EXPECT_NE(window.findChild<QObject*>(QString::fromLatin1(name)), nullptr) << name;
    }
    // The window's size must equal its declared client width and height.
    EXPECT_EQ(window.size(),
              QSize(TFormCompareImages::ClientWidth, TFormCompareImages::ClientHeight));
}

} // namespace
