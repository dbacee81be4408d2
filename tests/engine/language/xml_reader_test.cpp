// SPDX-License-Identifier: GPL-3.0-or-later
#include "language/XMLNode.h"
#include "test_support.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TXMLNode> parse(const char* xml) {
    return TXMLNode::parse(QByteArray(xml));
}

// The document element below the synthetic root.
const TXMLNode* documentElement(const TXMLNode& root) {
    return root.children().empty() ? nullptr : root.children().front().get();
}

struct TextCase {
    const char* xml;
    const char* expected;
};

TEST(XmlReader, CharacterDataOfAnElement) {
    const TextCase cases[] = {
        // Three chunks: "a ", "&", " b"; the third's blank becomes one space.
        {"<e>a &amp; b</e>", "a & b"},
        // Text around an empty child: nothing skipped, so no space.
        {"<e>x<c/>y</e>", "xy"},
        // Skipped blanks after earlier text become exactly one space.
        {"<e>x<c/>   y</e>", "x y"},
        // Blanks before any text are dropped, not turned into a space.
        {"<e>  <c/>  y</e>", "y"},
        {"<e>   padded   </e>", "padded"},
        {"<e>\n\t  line one\n  </e>", "line one"},
        {"<e>a\nb</e>", "a\nb"},
        {"<e> \t </e>", ""},
        {"<e/>", ""},
        // Character references are chunks of their own; blank ones are skipped.
        {"<e>&#32;&#32;z</e>", "z"},
        // So is a blank that stands alone between two references: it is lost,
        // unless one neighbour is written as a plain character.
        {"<e>&lt; &gt;</e>", "<>"},
        {"<e>&lt; ></e>", "< >"},
        {"<e><![CDATA[ <raw> ]]></e>", "<raw>"},
        {"<e>Gr\xc3\xb6\xc3\x9f"
         "e</e>",
         "Gr\u00f6\u00dfe"},
        // The child's own text stays with the child.
        {"<e>p<c>inner</c>q</e>", "pq"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.xml);
        const auto root = parse(c.xml);
        const TXMLNode* e = documentElement(*root);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->text(), QString::fromUtf8(c.expected));
    }
}

TEST(XmlReader, TreeShapeNamesAttributesAndDepth) {
    const auto root = parse(R"(<?xml version="1.0"?>
        <top kind="t"><mid id="m" name="n"><leaf id="l"/></mid><Mid/></top>)");
    EXPECT_EQ(root->name(), "<root>");
    EXPECT_EQ(root->depth(), 0);
    EXPECT_EQ(root->parent(), nullptr);
    ASSERT_EQ(root->children().size(), 1u);

    const TXMLNode* top = documentElement(*root);
    EXPECT_EQ(top->name(), "top");
    EXPECT_EQ(top->depth(), 1);
    EXPECT_EQ(top->parent(), root.get());
    EXPECT_EQ(top->attribute("kind"), "t");
    // An absent attribute reads as "0"; so does an absent id through attribute().
    EXPECT_EQ(top->attribute("missing"), "0");
    EXPECT_EQ(top->attribute("id"), "0");
    EXPECT_TRUE(top->id().isEmpty());

    ASSERT_EQ(top->children().size(), 2u);
    const TXMLNode* mid = top->children()[0].get();
    EXPECT_EQ(mid->id(), "m");
    EXPECT_EQ(mid->attributes().size(), 2u);
    EXPECT_EQ(mid->children()[0]->depth(), 3);

    // Pre-order, exact (case-sensitive) names, the node itself included.
    const auto mids = root->elementsNamed("mid");
    ASSERT_EQ(mids.size(), 1u);
    EXPECT_EQ(mids[0], mid);
    EXPECT_EQ(mid->elementsNamed("mid").front(), mid);
    EXPECT_EQ(root->elementsNamed("Mid").size(), 1u);
    EXPECT_TRUE(root->elementsNamed("MID").empty());
}

TEST(XmlReader, ElementsNamedInDocumentOrder) {
    const auto root = parse("<r><k id='1'/><s><k id='2'><k id='3'/></k></s><k id='4'/></r>");
    QStringList ids;
    for (const TXMLNode* k : root->elementsNamed("k")) {
        ids << k->id();
    }
    EXPECT_EQ(ids, QStringList({"1", "2", "3", "4"}));
}

TEST(XmlReader, IdIndexPrecedence) {
    const auto root = parse(R"(<deduzur>
        <language name="English"><section id="TFormMain"><key id="a">en</key></section></language>
        <language name="German"><section id="TFormMain"><key id="a">de</key></section></language>
    </deduzur>)");
    const auto languages = root->elementsNamed("language");
    ASSERT_EQ(languages.size(), 2u);
    // The root sees the section of the last language; each language its own.
    EXPECT_EQ(root->byId("TFormMain"), languages[1]->children()[0].get());
    EXPECT_EQ(languages[0]->byId("TFormMain"), languages[0]->children()[0].get());
    EXPECT_EQ(languages[1]->byId("TFormMain"), languages[1]->children()[0].get());
    EXPECT_EQ(languages[0]->byId("a")->text(), "en");
    EXPECT_EQ(root->byId("a")->text(), "de");

    // An element beats its own descendants; a node finds itself.
    const auto nested = parse("<r><a id='x'><b id='x'/></a></r>");
    const TXMLNode* a = nested->elementsNamed("a").front();
    const TXMLNode* b = nested->elementsNamed("b").front();
    EXPECT_EQ(nested->byId("x"), a);
    EXPECT_EQ(a->byId("x"), a);
    EXPECT_EQ(b->byId("x"), b);

    // An empty id is not indexed; an unknown id gives none; ids match exactly.
    const auto empty = parse("<r><a id=''/><b id='B'/></r>");
    EXPECT_EQ(empty->byId(""), nullptr);
    EXPECT_EQ(empty->byId("nothing"), nullptr);
    EXPECT_EQ(empty->byId("b"), nullptr);
    EXPECT_NE(empty->byId("B"), nullptr);
}

TEST(XmlReader, MalformedOrEmptyInputGivesWhatWasBuilt) {
    const auto empty = TXMLNode::parse(QByteArray());
    EXPECT_EQ(empty->name(), "<root>");
    EXPECT_TRUE(empty->children().empty());

    const auto partial = parse("<a id='top'><b id='done'>kept</b><c>cut");
    const TXMLNode* a = documentElement(*partial);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(partial->byId("done")->text(), "kept");
    EXPECT_EQ(a->children().size(), 2u);

    // Elements after a syntax error are not read.
    const auto broken = parse("<a><b/><<c/></a>");
    EXPECT_TRUE(broken->elementsNamed("c").empty());
    EXPECT_EQ(broken->elementsNamed("b").size(), 1u);

    const auto garbage = parse("not xml at all");
    EXPECT_TRUE(garbage->children().empty());
}

TEST(XmlReader, ReadsTheDocumentTypeDeclarationOfTheLanguageFile) {
    const auto root = parse("<?xml version=\"1.0\"?><!DOCTYPE DEDUZUR PUBLIC "
                            "\"-//VUZERAZ//DEDUZUR//XLANG 2.0\" \"urn:vuzeraz:deduzur:xlng2\">"
                            "<deduzur><language name=\"English\"/></deduzur>");
    const auto languages = root->elementsNamed("language");
    ASSERT_EQ(languages.size(), 1u);
    EXPECT_EQ(languages[0]->attribute("name"), "English");
}

} // namespace
