// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in language document, read through the manager as the program
// reads it.
#include "language/LanguageManager.h"
#include "test_support.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

// The English messages as the document stores them (XML references resolved,
// the document's own escapes still in place), transcribed from the message
// catalogue.
const std::map<int, QString>& englishCatalogue() {
    // Built once on first call and returned by reference. The raw strings keep each backslash
    // sequence as two characters, which matches key->text(). The map has 82 entries, the English
    // message count that HoldsEnglishAndGermanWithTheirSections expects.
    static const std::map<int, QString> catalogue{
        {1, R"(Information...)"},
        {2, R"(Confirm...)"},
        {3, R"(Warning...)"},
        {4, R"(Error...)"},
        {11, R"(Internal Components loaded...)"},
        {12, R"(Graphics library loaded (GflSDK %s)...)"},
        {13, R"(Showing LICENSE)"},
        {14, R"(Saved Preferences...)"},
        {15, R"(Retrieving Information...)"},
        {16, R"(Only new files\n(since %s))"},
        {17, R"(Choose Date first... -->)"},
        {18, R"(%d supported file formats.)"},
        {19,
         R"(Uncaught Exception occured!\n\nMessage:\n%s\n---\n\nFile:\t%s\nLine:\t%d\nClass\t%s)"},
        {20, R"(Cannot initialize WebUpdate)"},
        {21, R"(WebUpdate failed!\n\n"%s")"},
        {22, R"(Configuration updated... Please check if something was changed.)"},
        {23, R"(Ready...)"},
        {24, R"(Folder not found, not searched: %s)"},
        {100, R"(Processing a list of %d files.)"},
        {102, R"(Processed File (%d of %d):\r\n%s)"},
        {103, R"(Files analysed... Comparing started...)"},
        {104, R"(Search Type:)"},
        {105, R"(Deallocation...)"},
        {106, R"(%d similar image pairs shown...)"},
        {107, R"(Comparision finished!)"},
        {108, R"(Aborted...)"},
        {109, R"(obsolete)"},
        {110, R"(No processable files found...)"},
        {111, R"(Searching)"},
        {112, R"(Auto deleted 0-File: %s)"},
        {113, R"(%d files deleted, %d files auto-deleted, %d files swapped.)"},
        {115, R"(Prefetching complete... Found %d results...)"},
        {116, R"(Reading Directory:\n%s)"},
        {117, R"(%d files skipped because of Not-A-Match database)"},
        {118, R"(Searching with prefetching - Searching)"},
        {119, R"(Searching with prefetching - Displaying)"},
        {120,
         R"(Threads (sub-programs) didn't circle for %d minutes!\nThis might indiciate that the program partly crashed.\n\nContinue processing anyway?)"},
        {121, R"(Preparing analysis results)"},
        {201, R"(Comparing "%s" against "%s")"},
        {202, R"(Aspect Ratios: %.4f against %.4f)"},
        {203, R"(Comparision: %d)"},
        {204, R"(Comparing:\r\n"%s" -> "%s")"},
        {205, R"(Deleted File "%s")"},
        {206, R"("%s" overwritten with "%s")"},
        {301, R"(Loading first image\n"%s")"},
        {302, R"(Loading 2nd image\n"%s")"},
        {303, R"(Loading thumbnail #%d)"},
        {304, R"(Loading %s)"},
        {305, R"(Processing AutoDelete...)"},
        {306, R"(Loading full-size versions)"},
        {307, R"(Perform semi-automated delete. (File #%d) (S))"},
        {308, R"(Identical)"},
        {401, R"(Cache: Analyse of "%s" failed! (Code: [%s]))"},
        {402, R"(Cache: Cache-File "%s" for "%s" is corrupt or of a wrong format... Recreated!)"},
        {403, R"(Cache: Cannot open Cache-File "%s" for writing!)"},
        {404, R"(Cache: Writing data to Cache-File "%s" failed!)"},
        {405, R"(Cache: Retrieving Cache-Information)"},
        {501, R"(Cache: Rebuilding Cache TOC)"},
        {502, R"(Cache: Found %d Cache-Files)"},
        {503, R"(Cache: [%d/%d] Rebuild Dataset TOC for %s)"},
        {504, R"(Cache: [%d/%d] Rebuild Not-A-Match TOC for %s)"},
        {505, R"(Cache: TOC rebuild finished.)"},
        {506,
         R"(Would you like to rebuild the Cache TOC?\n\nThis is only recommend if you want to re-index an old or unindexed cache\nor if program crashed and Cache was affected...)"},
        {507, R"(Please wait for Cache update...)"},
        {508, R"(Cache update finished...)"},
        {600,
         R"(Would you like to delete the whole Cache?\nAll catched Data (incl. Not-A-Match database) will be lost!)"},
        {601, R"(Cache deleted!)"},
        {700, R"(Purging Cache)"},
        {701, R"(Purge: Enumerating Cache...)"},
        {702, R"(obsolete)"},
        {703, R"(obsolete)"},
        {704, R"(Purge: Stopped after user input!)"},
        {705, R"(obsolete)"},
        {706, R"(Purge: Deleted Volume %s)"},
        {707, R"(Purge: Volume %s moved to %s)"},
        {708, R"(Purge: Cleared %d items in total... Done!)"},
        {709, R"(obsolete)"},
        {710, R"(Purge: Checking directories...)"},
        {711, R"(Purge: Checking files...)"},
        {1001,
         R"(Information:\r\n\r\nFile:\t%s\r\nPath:\t%s\r\n\r\nSize:\t%s\r\nWidth:\t%d px\r\nHeight:\t%d px)"},
        {1003, R"(%d x %d px)"},
        {1101, R"(You have to select at least one type!)"},
    };
    return catalogue;
}

// These four sections get the position-by-position English/German check in
// GermanWindowSectionsMatchTheEnglishOnes. The same names, with their key counts, appear in
// HoldsEnglishAndGermanWithTheirSections.
const char* const windowSections[] = {"TFormCompareImages", "TFormMain", "TFormRechooseDrive",
                                      "TFormTypes"};

// The key ids and texts of one section, in document order.
std::vector<std::pair<QString, QString>> keysOf(const TLanguage& language, const QString& section) {
    // Key ids stay strings here, and callers convert them when they need numbers. Duplicate ids
    // are all kept in document order, unlike the messages map.
    std::vector<std::pair<QString, QString>> keys;
    // A section that is not found leaves the vector empty instead of failing, so a size check
    // reports 0 rather than crashing.
    if (const TXMLNode* node = language.node()->byId(section)) {
        for (const TXMLNode* key : node->elementsNamed("key")) {
            keys.emplace_back(key->attribute("id"), key->text());
        }
    }
    return keys;
}

QStringList placeholders(const QString& text) {
    // The pattern takes optional flags, width and precision, then one letter or a second '%', so
    // "%%" counts as a conversion too.
    static const QRegularExpression conversion(R"(%[-+ 0#]*\d*(?:\.\d+)?[a-zA-Z%])");
    QStringList found;
    for (auto it = conversion.globalMatch(text); it.hasNext();) {
        found << it.next().captured();
    }
    return found;
}

class BuiltInDocument : public ::testing::Test {
protected:
    // A fatal assertion here makes gtest skip the test body, so each test may dereference english
    // and german without checking them.
    void SetUp() override {
        manager = builtInManager(englishLocale());
        ASSERT_NE(manager, nullptr) << "the built-in document must load";
        english = manager->language("English");
        german = manager->language("German");
        ASSERT_NE(english, nullptr);
        ASSERT_NE(german, nullptr);
    }
    // The manager owns the languages, and english and german point into it. They stay valid only
    // while manager is alive.
    std::unique_ptr<TLanguageManager> manager;
    const TLanguage* english = nullptr;
    const TLanguage* german = nullptr;
};

TEST_F(BuiltInDocument, HoldsEnglishAndGermanWithTheirSections) {
    EXPECT_EQ(manager->names(), QStringList({"English", "German"}));
    // Both languages must hold the same number of keys in each window section, because the German
    // sections are compared key by key against the English ones.
    const struct {
        const char* section;
        std::size_t keys;
    } sizes[] = {{"TFormCompareImages", 34},
                 {"TFormMain", 82},
                 {"TFormRechooseDrive", 13},
                 {"TFormTypes", 10}};
    for (const TLanguage* language : {english, german}) {
        SCOPED_TRACE(language->name().toStdString());
        EXPECT_FALSE(language->author().isEmpty());
        EXPECT_FALSE(language->version().isEmpty());
        for (const auto& s : sizes) {
            SCOPED_TRACE(s.section);
            EXPECT_EQ(keysOf(*language, s.section).size(), s.keys);
        }
    }
    // 82 is the catalogue size. German's 78 is that total less the four ids 702, 703, 705 and 709
    // that GermanTranslatesEveryMessageButTheObsoleteOnes expects to be missing.
    EXPECT_EQ(english->messages().size(), 82u);
    EXPECT_EQ(german->messages().size(), 78u);
}

TEST_F(BuiltInDocument, EnglishMessagesAreTheCatalogue) {
    std::map<int, QString> stored;
    // Reads the raw resources keys, so `stored` keeps the document's escapes and can be compared
    // with the catalogue as written.
    for (const auto& [id, text] : keysOf(*english, "resources")) {
        stored[id.toInt()] = text;
    }
    EXPECT_EQ(stored, englishCatalogue());
    for (const auto& [id, text] : englishCatalogue()) {
        // messages() holds the processed form. For message 102, the two-character sequence \r\n
        // becomes a real CR LF pair.
        EXPECT_EQ(english->messages().at(id), Language::unescape(text)) << id;
    }
}

// message() returns null for an absent id. Missing ids are collected instead of failing at once,
// so one comparison reports the whole set.
TEST_F(BuiltInDocument, GermanTranslatesEveryMessageButTheObsoleteOnes) {
    std::set<int> missing;
    for (const auto& [id, text] : english->messages()) {
        const QString* translated = german->message(id);
        if (translated == nullptr) {
            missing.insert(id);
            continue;
        }
        SCOPED_TRACE(id);
        EXPECT_FALSE(translated->trimmed().isEmpty());
        // The same values are formatted into both languages.
        EXPECT_EQ(placeholders(*translated), placeholders(text));
    }
    EXPECT_EQ(missing, std::set<int>({702, 703, 705, 709}));
    // Checks the reverse direction: every German id must also exist in English, so there are no
    // German-only messages.
    for (const auto& [id, text] : german->messages()) {
        EXPECT_NE(english->message(id), nullptr) << "German message " << id << " has no English";
    }
}

TEST_F(BuiltInDocument, GermanWindowSectionsMatchTheEnglishOnes) {
    for (const char* section : windowSections) {
        SCOPED_TRACE(section);
        const auto en = keysOf(*english, section);
        const auto de = keysOf(*german, section);
        // A fatal assertion ends the test before the loop could index past the end of the shorter
        // vector.
        ASSERT_EQ(en.size(), de.size());
        for (std::size_t i = 0; i < en.size(); ++i) {
            SCOPED_TRACE(en[i].first.toStdString());
            // Keys are compared by position, so the German section must also list its ids in the
            // English order.
            EXPECT_EQ(de[i].first, en[i].first);
            EXPECT_FALSE(en[i].second.isEmpty());
            EXPECT_FALSE(de[i].second.isEmpty());
            // List-valued keys are parsed as comma text, and both languages must give the same
            // number of entries.
            if (en[i].first.endsWith(".Items") || en[i].first.endsWith(".Columns")) {
                EXPECT_EQ(Language::parseCommaText(de[i].second).size(),
                          Language::parseCommaText(en[i].second).size());
            }
            // Windows names were replaced by their Linux counterparts.
            EXPECT_FALSE(en[i].second.contains("Windows"));
        }
    }
}

// key->text() is the raw text. XML references such as &quot; and &amp; are already resolved, but
// \n is still two characters.
TEST_F(BuiltInDocument, QuotedTextsOfTheWindows) {
    const struct {
        const char* section;
        const char* key;
        QString text;
    } cases[] = {
        {"TFormMain", "SAO.Items",
         R"("None", "Smaller File", "Bigger File", "Lower resolution", "Higher resolution", "Newer File", "Older File", "Left File", "Right File")"},
        {"TFormMain", "OptListExclusive.Caption", "List Exclusive Search"},
        {"TFormMain", "DD.Caption", "Add to folder list..."},
        {"TFormTypes", "LabelPrepare.Caption", R"(Preparing List.\nPlease Wait...)"},
        {"TFormTypes", "ListTypes.Columns", R"("Name","Description","Extensions","File Type")"},
        {"TFormRechooseDrive", "LabelInfo.Caption",
         R"(A Volume was not found!\nPlease choose the correct drive for this volume\nor delete the Cache for it.)"},
        {"TFormCompareImages", "CtxSwap.Caption", "&Overwrite other with this file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Looks the key up directly by id under the section node instead of going through keysOf.
        const TXMLNode* section = english->node()->byId(c.section);
        ASSERT_NE(section, nullptr);
        const TXMLNode* key = section->byId(c.key);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(key->text(), c.text);
    }
}

// builtInManager returns null if the manager reported any failure while starting.
TEST(BuiltInLanguages, MessagesByNumber) {
    const auto english = builtInManager(englishLocale());
    const auto german = builtInManager(germanLocale());
    ASSERT_NE(english, nullptr);
    ASSERT_NE(german, nullptr);
    EXPECT_EQ(english->currentName(), "English");
    EXPECT_EQ(german->currentName(), "German");

    // text() returns the processed message, so the document's \r\n arrives as CR and LF
    // characters.
    EXPECT_EQ(english->text(102),
              QString("Processed File (%d of %d):") + QChar(u'\r') + QChar(u'\n') + "%s");
    // 702 and 709 are missing from German, so text() falls back to the English entry.
    EXPECT_EQ(german->text(702), "obsolete") << "German lacks 702 and falls back to English";
    EXPECT_EQ(german->text(709), "obsolete");
    EXPECT_NE(german->text(23), english->text(23));
    for (const auto* m : {english.get(), german.get()}) {
        // An id found in neither language gives this fixed text, whichever language is current.
        EXPECT_EQ(m->text(99999), "#error - string not found!");
    }
    // describe() takes the author from the current language's meta section.
    EXPECT_EQ(english->describe(),
              "Language \"English\" (by " + english->currentLanguage()->author() + ") loaded...");
}

// The built-in document has no French language, so a French locale falls back to English.
TEST(BuiltInLanguages, AFrenchSystemStartsInEnglish) {
    const auto manager = builtInManager(QLocale(QLocale::French, QLocale::France));
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->currentName(), "English");
    EXPECT_EQ(manager->text(23), "Ready...");
}

} // namespace
