// SPDX-License-Identifier: GPL-3.0-or-later
// Window sections put onto small widget trees.
#include "LanguageMenu.h"
#include "LanguageWidgets.h"
#include "language/LanguageManager.h"
#include "test_objects.h"
#include "test_support.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using testforms::TFormCompareImages;

// Builds English and German languages, each with only a TFormCompareImages section. The keys are
// inserted unchanged, so callers must escape XML themselves, for example &amp; and &quot;.
QByteArray document(const QString& englishKeys, const QString& germanKeys = {}) {
    return QStringLiteral("<deduzur>"
                          "<language name=\"English\"><section id=\"TFormCompareImages\">%1"
                          "</section></language>"
                          "<language name=\"German\"><section id=\"TFormCompareImages\">%2"
                          "</section></language></deduzur>")
        .arg(englishKeys, germanKeys)
        .toUtf8();
}

// Neither id nor text is escaped, so a '<' or '&' in text must already be written as an XML
// reference.
QString key(const QString& id, const QString& text) {
    return QStringLiteral("<key id=\"%1\">%2</key>").arg(id, text);
}

QStringList comboItems(const QComboBox* box) {
    QStringList items;
    for (int i = 0; i < box->count(); ++i) {
        items << box->itemText(i);
    }
    return items;
}

QStringList listItems(const QListWidget* list) {
    QStringList items;
    for (int i = 0; i < list->count(); ++i) {
        items << list->item(i)->text();
    }
    return items;
}

// Reads only the tree's existing columns, so any extra header labels from a translation do not
// show up here.
QStringList headers(const QTreeWidget* tree) {
    QStringList labels;
    for (int i = 0; i < tree->columnCount(); ++i) {
        labels << tree->headerItem()->text(i);
    }
    return labels;
}

// Mixes keys that must apply with keys that must not: a wrong parent group, an unknown component,
// an unknown property, a blank text and an empty object name. It also has a lower-case id and four
// columns for a three-column tree.
const QString fullSection =
    key("Caption", "Compare") + key("ButtonNext.Caption", "&amp;Next") +
    key("labelcompd.caption", "Comparison:") +
    key("GroupFile1.LabelFileF1.Caption", R"(File\tsize:)") +
    key("GroupFile2.LabelFileF1.Caption", "no such group") + key("NoSuch.Caption", "nothing") +
    key("ButtonNext.Colour", "no such property") + key("ButtonNext.Hint", "  \t ") +
    key("CtxPopup.Caption", "Menu") + key("CtxDelete.Caption", "&amp;Delete this file") +
    key("CtxDelete.Hint", "Deletes it") + key("TabSearch.Caption", "Search") +
    key("TabSearch.Hint", "Which pairs") +
    key("ListTypes.Columns", R"(&quot;A&quot;,&quot;B&quot;,&quot;C&quot;,&quot;D&quot;)") +
    key(".Caption", "empty object name");

// A bare "Caption" targets the form itself as its window title. Tab keys land on the tab bar's
// text and tooltip, not on the page widget.
TEST(Translate, PutsASectionOntoAWidgetTree) {
    RecordingFailure failure;
    TLanguageManager manager(document(fullSection), englishLocale(), failure);
    TFormCompareImages form;
    manager.translate(&form, Language::widgetTable());

    EXPECT_EQ(form.windowTitle(), "Compare");
    EXPECT_EQ(form.next.text(), "&Next");
    EXPECT_EQ(form.comp.text(), "Comparison:") << "component and property names ignore case";
    EXPECT_EQ(form.labelSize.text(), "File\tsize:") << "dots descend; escapes are processed";
    EXPECT_EQ(form.next.toolTip(), "design hint") << "a blank text is not applied";
    EXPECT_EQ(form.popup.title(), "Menu");
    EXPECT_EQ(form.ctxDelete.text(), "&Delete this file");
    EXPECT_EQ(form.ctxDelete.toolTip(), "Deletes it");
    EXPECT_EQ(form.tabs.tabText(0), "Search");
    EXPECT_EQ(form.tabs.tabToolTip(0), "Which pairs");
    EXPECT_TRUE(form.tabSearch.toolTip().isEmpty());
    // The tree has three columns, so the fourth parsed label "D" is not added.
    EXPECT_EQ(headers(&form.types), QStringList({"A", "B", "C"}));
    EXPECT_EQ(form.objectName(), "FormCompareImages");
}

TEST(Translate, ComponentNamesIgnoreCase) {
    for (const char* id : {"ButtonNext.Caption", "buttonnext.Caption", "BUTTONNEXT.caption"}) {
        SCOPED_TRACE(id);
        RecordingFailure failure;
        TLanguageManager manager(document(key(id, "&amp;Next")), englishLocale(), failure);
        TFormCompareImages form;
        manager.translate(&form, Language::widgetTable());
        EXPECT_EQ(form.next.text(), "&Next");
    }
}

// Each item string is parsed as comma text. Quotes are written as &quot; so they survive the XML.
TEST(Translate, AListIsReplacedOnlyByAtLeastAsManyItems) {
    // Both lists hold five items.
    const struct {
        const char* items;
        bool replaced;
    } cases[] = {
        {R"("a", "b", "c", "d")", false},
        {R"("a", "b", "c", "d", "e")", true},
        {R"("a", "b", "c", "d", "e", "f")", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.items);
        const QString items = QString(c.items).replace("\"", "&quot;");
        RecordingFailure failure;
        TLanguageManager manager(document(key("SAO.Items", items) + key("Rules.Items", items)),
                                 englishLocale(), failure);
        TFormCompareImages form;
        manager.translate(&form, Language::widgetTable());
        // With six items, both widgets grow to six entries, so a translation can lengthen a list
        // but never shorten it.
        const QStringList expected =
            c.replaced ? Language::parseCommaText(c.items) : QStringList({"1", "2", "3", "4", "5"});
        EXPECT_EQ(comboItems(&form.sao), expected);
        EXPECT_EQ(listItems(&form.rules), expected);
    }
}

// The German section has only ButtonNext. Every other key keeps the English text that was applied
// first.
TEST(Translate, CurrentLanguageOverEnglish) {
    RecordingFailure failure;
    TLanguageManager manager(document(fullSection, key("ButtonNext.Caption", "&amp;Weiter")),
                             germanLocale(), failure);
    TFormCompareImages form;
    manager.translate(&form, Language::widgetTable());
    EXPECT_EQ(form.next.text(), "&Weiter");
    EXPECT_EQ(form.comp.text(), "Comparison:") << "keys German lacks keep their English text";
}

// The replaced Caption entry records every text it applies, which shows how often each window is
// translated.
TEST(Translate, SetLanguageTranslatesRememberedWindowsOnce) {
    RecordingFailure failure;
    TLanguageManager manager(
        document(key("Caption", "Compare") + key("ButtonNext.Caption", "&amp;Next"),
                 key("Caption", "Vergleichen") + key("ButtonNext.Caption", "&amp;Weiter")),
        englishLocale(), failure);

    QStringList applied;
    Language::TranslationTable table = Language::widgetTable();
    table.text<TFormCompareImages>("Caption", [&](QWidget* w, const QString& s) {
        applied << s;
        w->setWindowTitle(s);
    });

    TFormCompareImages form;
    auto gone = std::make_unique<TFormCompareImages>();
    // Translating the same form twice applies it twice, but the later setLanguage still
    // retranslates it only once.
    manager.translate(&form, table);
    manager.translate(&form, table);
    manager.translate(gone.get(), table);
    EXPECT_EQ(applied, QStringList({"Compare", "Compare", "Compare"}));
    // The second form is destroyed before the switch, and the switch must skip it.
    gone.reset();

    applied.clear();
    QSignalSpy changed(&manager, &TLanguageManager::changed);
    manager.setLanguage("German");
    // Only the live window, once: its English section, then the German one.
    EXPECT_EQ(applied, QStringList({"Compare", "Vergleichen"}));
    EXPECT_EQ(form.windowTitle(), "Vergleichen");
    EXPECT_EQ(form.next.text(), "&Weiter");
    EXPECT_EQ(changed.count(), 1);

    // Switching back reapplies English over German, so ButtonNext returns to &Next.
    manager.setLanguage("English");
    EXPECT_EQ(form.next.text(), "&Next");
}

// An empty document loads no English, so translate changes no widget and accepts a null widget.
TEST(Translate, WithoutEnglishNothingHappens) {
    RecordingFailure failure;
    TLanguageManager manager(QByteArray(), englishLocale(), failure);
    TFormCompareImages form;
    manager.translate(&form, Language::widgetTable());
    manager.translate(nullptr, Language::widgetTable());
    EXPECT_EQ(form.next.text(), "design");
}

TEST(Translate, TheBuiltInCompareWindowTexts) {
    const auto manager = builtInManager(englishLocale());
    ASSERT_NE(manager, nullptr);
    TFormCompareImages form;
    manager->translate(&form, Language::widgetTable());
    EXPECT_EQ(form.next.text(), "&Next");
    EXPECT_EQ(form.ctxDelete.text(), "&Delete this file");
    EXPECT_EQ(form.comp.text(), "Comparison:");

    manager->setLanguage("German");
    EXPECT_EQ(form.next.text(), "&Weiter");
    EXPECT_EQ(form.comp.text(), "Vergleich:");
}

TEST(LanguageMenu, OneCheckableEntryPerLanguage) {
    const auto manager = builtInManager(englishLocale());
    ASSERT_NE(manager, nullptr);
    QMenu menu;
    // Filling twice still leaves two entries, so each fill replaces the menu's previous entries
    // instead of adding to them.
    Language::fillLanguageMenu(*manager, &menu);
    Language::fillLanguageMenu(*manager, &menu);

    const auto entries = [&menu] {
        QStringList out;
        const QList<QAction*> actions = menu.actions();
        for (const QAction* a : actions) {
            out << a->text() + (a->isChecked() ? "*" : "");
        }
        return out;
    };
    EXPECT_EQ(entries(), QStringList({"English*", "German"}));

    QSignalSpy changed(manager.get(), &TLanguageManager::changed);
    menu.actions().at(1)->trigger();
    // Flushes posted events so any queued work from the trigger is finished before the checks.
    // Afterwards the menu has been filled again, with the mark on German.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(manager->currentName(), "German");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(entries(), QStringList({"English", "German*"})) << "the menu was filled again";

    // Choosing the current language again changes nothing and keeps its mark.
    menu.actions().at(1)->trigger();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(entries(), QStringList({"English", "German*"}));
}

} // namespace
