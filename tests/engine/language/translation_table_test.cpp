// SPDX-License-Identifier: GPL-3.0-or-later
#include "language/TranslationTable.h"
#include "test_objects.h"
#include "test_support.h"

#include <QObject>

#include <gtest/gtest.h>

namespace {

using Language::TranslationTable;

TEST(LanguageEscapes, Unescape) {
    const struct {
        QString stored;
        QString expected;
    } cases[] = {
        {R"(plain)", "plain"},
        {R"(a\nb)", "a\nb"},
        {R"(Processed File (%d of %d):\r\n%s)", "Processed File (%d of %d):\r\n%s"},
        {R"(File:\t%s)", "File:\t%s"},
        {R"(one\\two)", "one\\two"},
        // An escaped backslash does not start a second escape.
        {R"(\\n)", "\\n"},
        // Unknown escapes vanish with their backslash.
        {R"(a\qb)", "ab"},
        {R"(\"x\")", "x"},
        // A backslash at the very end has nothing to escape and goes.
        {R"(end\)", "end"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // SCOPED_TRACE labels a failure with the stored text, so a failing row inside the loop can
        // be told from the others.
        SCOPED_TRACE(c.stored.toStdString());
        EXPECT_EQ(Language::unescape(c.stored), c.expected);
    }
}

// Rows for parseCommaText: quoted items may hold commas and doubled quotes, and blanks around
// separators are dropped. Two commas in a row or a trailing comma still give an empty item. An
// unclosed quote runs to the end of the text, and empty or all-blank text gives no items at all.
TEST(LanguageEscapes, CommaText) {
    const struct {
        QString text;
        QStringList items;
    } cases[] = {
        {R"("None", "Smaller File", "Bigger File")", {"None", "Smaller File", "Bigger File"}},
        {R"("Name","Description","Extensions","File Type")",
         {"Name", "Description", "Extensions", "File Type"}},
        // Outside quotes a blank separates items as a comma does.
        {R"(a b,c)", {"a", "b", "c"}},
        {R"("say ""hi""",x)", {"say \"hi\"", "x"}},
        {R"("a,b")", {"a,b"}},
        {R"(a,,b)", {"a", "", "b"}},
        {R"(a,)", {"a", ""}},
        {R"(  "x"  ,  y  )", {"x", "y"}},
        {R"("open)", {"open"}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Language::parseCommaText(c.text), c.items);
    }
}

using tabletest::Target;

TEST(TranslationTable, QtPropertiesAreReadByTheirType) {
    TranslationTable table;
    // Each property() call maps a document name to a Qt property of the target; apply turns the
    // stored text into that property's type and returns whether some entry served the key.
    table.property("Caption", "caption")
        .property("Lines", "lines")
        .property("Width", "width")
        .property("Ratio", "ratio")
        .property("Flag", "flag")
        .property("Fixed", "fixed");
    Target t;

    EXPECT_TRUE(table.apply(&t, "Caption", R"(Two\nlines)"));
    EXPECT_EQ(t.caption, "Two\nlines");
    // Property names of the document ignore case.
    EXPECT_TRUE(table.apply(&t, "caption", "again"));
    EXPECT_EQ(t.caption, "again");

    // Integer text is trimmed before it is read, so " 120 " gives 120, while "wide" fails and
    // leaves the earlier 120 in place.
    EXPECT_TRUE(table.apply(&t, "Width", " 120 "));
    EXPECT_EQ(t.width, 120);
    table.apply(&t, "Width", "wide");
    EXPECT_EQ(t.width, 120) << "a text that is no integer changes nothing";

    table.apply(&t, "Ratio", "1.5");
    EXPECT_DOUBLE_EQ(t.ratio, 1.5);
    table.apply(&t, "Ratio", "1,5");
    EXPECT_DOUBLE_EQ(t.ratio, 1.5) << "numbers use a decimal point whatever the locale";

    // Lists: a shorter translation is not applied, an equal or longer one is.
    table.apply(&t, "Lines", R"("a","b")");
    // The two-item translation is shorter than the three items lines starts with, so nothing
    // changes; the four-item one below replaces the list as a whole.
    EXPECT_EQ(t.lines, QStringList({"1", "2", "3"}));
    table.apply(&t, "Lines", R"("a","b","c","d")");
    EXPECT_EQ(t.lines, QStringList({"a", "b", "c", "d"}));

    // Kinds the document has no text form for, and read-only properties, stay.
    table.apply(&t, "Flag", "1");
    EXPECT_FALSE(t.flag);
    EXPECT_FALSE(table.apply(&t, "Fixed", "changed")) << "a read-only property serves no key";
    EXPECT_FALSE(table.apply(&t, "Unknown", "x"));
}

// For a Target both Caption entries match, and the Target entry, added later, is the one called; a
// plain QObject matches only the QObject entry. integer and number pass parsed values to the
// callbacks: "21" arrives as 21 and is doubled to 42, and "3" arrives as 3.0 and is halved to 1.5.
TEST(TranslationTable, LaterEntriesWinAndTypesSelectEntries) {
    TranslationTable table;
    QStringList calls;
    table.text<QObject>("Caption", [&](QObject*, const QString& s) { calls << "object:" + s; });
    table.text<Target>("Caption", [&](Target*, const QString& s) { calls << "target:" + s; });
    table.integer<Target>("Width", [&](Target* t, qint64 v) { t->width = int(v) * 2; });
    table.number<Target>("Ratio", [&](Target* t, double v) { t->ratio = v / 2; });

    Target t;
    QObject plain;
    table.apply(&t, "Caption", "one");
    table.apply(&plain, "Caption", "two");
    EXPECT_EQ(calls, QStringList({"target:one", "object:two"}));

    table.apply(&t, "Width", "21");
    EXPECT_EQ(t.width, 42);
    table.apply(&t, "Ratio", "3");
    EXPECT_DOUBLE_EQ(t.ratio, 1.5);
    // Width is registered only for Target, so a plain QObject finds no entry and apply returns
    // false.
    EXPECT_FALSE(table.apply(&plain, "Width", "1"));
}

// items takes a count getter and a per-index setter, and sets index i only while i is below both
// the current count and the number of parsed items. With count 3 and four items, "d" is ignored.
// With two items, the third keeps "-". Empty text and count 0 set nothing.
TEST(TranslationTable, ItemsAreSetAsFarAsBothReach) {
    const struct {
        int count;
        QString text;
        QStringList expected;
    } cases[] = {
        {3, R"("a","b","c","d")", {"a", "b", "c"}},
        {3, R"("a","b")", {"a", "b", "-"}},
        {3, "", {"-", "-", "-"}},
        {0, R"("a")", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QStringList columns;
        for (int i = 0; i < c.count; ++i) {
            columns << "-";
        }
        TranslationTable table;
        // Both lambdas capture columns by reference, so the test reads back exactly what the
        // setter wrote.
        table.items<QObject>(
            "Columns", [&](QObject*) { return columns.size(); },
            [&](QObject*, qsizetype i, const QString& s) { columns[i] = s; });
        QObject o;
        table.apply(&o, "Columns", c.text);
        EXPECT_EQ(columns, c.expected);
    }
}

} // namespace
