// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/CommaText.h"

#include "test_support.h"

#include <gtest/gtest.h>

// Blanks around items are dropped, blanks or commas outside quotes separate items, and adjacent
// commas give an empty item. Inside quotes, "" stands for one quote. A quote inside an unquoted
// item is plain text, and an unclosed quote runs to the end.
TEST(CommaText, ParsesAsPeopleWriteLists) {
    struct Case {
        QString text;
        QStringList items;
    };
    const Case cases[] = {
        {"", {}},
        {"  \t ", {}},
        {"jpeg", {"jpeg"}},
        {"10, 5,5", {"10", "5", "5"}},
        {"  a ,\tb  ", {"a", "b"}},
        {"a b", {"a", "b"}}, // blanks outside quotes separate items
        {"a  b,c", {"a", "b", "c"}},
        {"a,,b", {"a", "", "b"}},
        {"a , ,b", {"a", "", "b"}},
        {",a", {"", "a"}},
        {"a,", {"a", ""}},
        {"a, ", {"a"}}, // a blank after the last comma closes no item
        {",", {"", ""}},
        {"\"\"", {""}},
        {"\"/pics/My Photos\",/tmp", {"/pics/My Photos", "/tmp"}},
        {"\"x, y\" z", {"x, y", "z"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"\"\"\"", {"\""}},
        {"\"a\"b", {"a", "b"}},
        {"a\"b", {"a\"b"}},
        {"\"never closed", {"never closed"}},
        {"\"never \"\"closed", {"never \"closed"}},
        {"x,\"", {"x", ""}},
        {"/bilder/Müller,\"/写真/夏 休み\"", {"/bilder/Müller", "/写真/夏 休み"}},
        {"a\u00A0b", {"a\u00A0b"}}, // a no-break space is text, not a blank
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(parseCommaText(c.text), c.items);
    }
}

// Only items that are empty or hold a blank, comma, quote or tab are quoted, with inner quotes
// doubled. A lone empty item becomes "\"\"" so it differs from the empty list, while an empty item
// between others stays bare.
TEST(CommaText, QuotesOnlyWhatNeedsIt) {
    struct Case {
        QStringList items;
        QString text;
    };
    const Case cases[] = {
        {{}, ""},
        {{""}, "\"\""},
        {{"jpeg", "gif"}, "jpeg,gif"},
        {{"/pics/My Photos", "/tmp"}, "\"/pics/My Photos\",/tmp"},
        {{"x,y"}, "\"x,y\""},
        {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
        {{"tab\there"}, "\"tab\there\""},
        {{"a", "", "b"}, "a,,b"},
        {{"/bilder/Müller", "日本"}, "/bilder/Müller,日本"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(formatCommaText(c.items), c.text);
    }
}

// Every list of up to three items drawn from awkward pieces comes back
// unchanged from its comma text.
TEST(CommaText, EveryListSurvivesItsText) {
    // The pieces cover empty text, blanks, commas, quotes and non-ASCII letters, every case the
    // format has to quote or double.
    const QStringList pieces = {"", "a", " ", "a b", ",", "\"", "\"\"", "x\"y", "ü é", " lead"};
    QList<QStringList> lists = {{}};
    // Each round extends only the lists one item shorter, giving 1 + 10 + 100 + 1000 = 1111 lists.
    for (int length = 1; length <= 3; ++length) {
        QList<QStringList> longer;
        for (const QStringList& list : lists) {
            if (list.size() == length - 1) {
                for (const QString& piece : pieces) {
                    longer.append(list + QStringList{piece});
                }
            }
        }
        lists += longer;
    }
    for (const QStringList& list : lists) {
        const QString text = formatCommaText(list);
        SCOPED_TRACE(text.toStdString());
        EXPECT_EQ(parseCommaText(text), list);
    }
}
