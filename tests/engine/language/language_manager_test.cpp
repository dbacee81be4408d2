// SPDX-License-Identifier: GPL-3.0-or-later
#include "language/LanguageManager.h"
#include "test_support.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// English has a padded value with an escape, two keys with id 5 and a negative id. German has an
// author but no version, and only id 1, so German lookups of the other ids exercise the English
// fallback.
const char* const twoLanguages = R"(<?xml version="1.0"?>
<deduzur>
  <language name="English" base-encoding="windows-1252">
    <section id="meta"><key id="author">Ann</key><key id="version">7</key></section>
    <section id="resources">
      <key id="1">One</key>
      <key id="2">Two</key>
      <key id="3">  padded\tvalue  </key>
      <key id="5">first</key>
      <key id="5">second</key>
      <key id="-4">negative</key>
    </section>
  </language>
  <language name="German" base-encoding="windows-1252">
    <section id="meta"><key id="author">Bernd</key></section>
    <section id="resources"><key id="1">Eins</key></section>
  </language>
</deduzur>)";

// Pairs a manager with the recorder that is passed to its constructor.
struct Started {
    std::unique_ptr<TLanguageManager> manager;
    RecordingFailure failure;
};

// Heap-allocated and returned by pointer, so the recorder handed to the constructor keeps its
// address while the manager exists.
std::unique_ptr<Started> start(const QByteArray& document, const QLocale& locale) {
    auto s = std::make_unique<Started>();
    s->manager = std::make_unique<TLanguageManager>(document, locale, s->failure);
    return s;
}

// The locale's language decides, not its country, so Austrian German picks German. Any language
// the document lacks, including the C locale, starts in English, and no failure is recorded.
TEST(LanguageManager, StartLanguageFollowsTheLocale) {
    const struct {
        QLocale locale;
        const char* expected;
    } cases[] = {
        {germanLocale(), "German"},
        {QLocale(QLocale::German, QLocale::Austria), "German"},
        {englishLocale(), "English"},
        // No French language: English.
        {QLocale(QLocale::French, QLocale::France), "English"},
        {QLocale::c(), "English"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        const auto s = start(twoLanguages, c.locale);
        EXPECT_TRUE(s->failure.calls.isEmpty());
        EXPECT_EQ(s->manager->currentName(), c.expected);
    }
}

// With German current, id 1 comes from German, id 2 falls back to English, and 99999 exists in
// neither, so it gives the error text.
TEST(LanguageManager, TextFallsBackToEnglishThenToTheErrorText) {
    const auto s = start(twoLanguages, germanLocale());
    TLanguageManager& m = *s->manager;
    EXPECT_EQ(m.text(1), "Eins");
    EXPECT_EQ(m.text(2), "Two");
    EXPECT_EQ(m.text(99999), "#error - string not found!");
    // Trimmed first, then unescaped.
    EXPECT_EQ(m.text(3), "padded\tvalue");
    // The later of two keys with one id wins.
    EXPECT_EQ(m.text(5), "second");
    EXPECT_EQ(m.text(-4), "negative");
    EXPECT_EQ(m.describe(), "Language \"German\" (by Bernd) loaded...");
    EXPECT_EQ(m.names(), QStringList({"English", "German"}));
}

// Names are matched without regard to case. changed is emitted only when the language really
// switches.
TEST(LanguageManager, SetLanguage) {
    const auto s = start(twoLanguages, englishLocale());
    TLanguageManager& m = *s->manager;
    QSignalSpy changed(&m, &TLanguageManager::changed);

    m.setLanguage("english");
    EXPECT_EQ(changed.count(), 0) << "choosing the current language changes nothing";

    m.setLanguage("GERMAN");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(m.currentName(), "German");
    EXPECT_EQ(m.text(1), "Eins");
    EXPECT_EQ(m.describe(), "Language \"German\" (by Bernd) loaded...");

    // An unknown name throws Language::Error. The current language and the signal count are
    // checked afterwards to show the refusal changed nothing.
    try {
        m.setLanguage("Klingon");
        FAIL() << "an unknown language must be refused";
    } catch (const Language::Error& e) {
        EXPECT_EQ(e.message(), "Cannot change Language to file: Klingon\n"
                               "File was not found in available lanuages list!");
    }
    EXPECT_EQ(m.currentName(), "German");
    EXPECT_EQ(changed.count(), 1);
}

// Language names are compared without case. The later entry replaces the earlier one, including
// its spelling, so names() lists "ENGLISH".
TEST(LanguageManager, ALaterLanguageOfTheSameNameReplacesTheEarlier) {
    const auto s = start(R"(<deduzur>
        <language name="English"><section id="resources"><key id="1">old</key></section></language>
        <language name="ENGLISH"><section id="resources"><key id="1">new</key></section></language>
    </deduzur>)",
                         englishLocale());
    EXPECT_EQ(s->manager->names(), QStringList({"ENGLISH"}));
    EXPECT_EQ(s->manager->text(1), "new");
}

// An empty author is formatted as nothing between "(by " and ")". names() lists "0" before
// "English" even though English comes first in the document.
TEST(LanguageManager, LanguagesWithoutMetaOrMessagesStillWork) {
    const auto s =
        start("<deduzur><language name='English'/><language/></deduzur>", englishLocale());
    TLanguageManager& m = *s->manager;
    EXPECT_TRUE(s->failure.calls.isEmpty());
    EXPECT_EQ(m.text(1), "#error - string not found!");
    EXPECT_EQ(m.describe(), "Language \"English\" (by ) loaded...");
    // A language without a name attribute is named "0".
    EXPECT_EQ(m.names(), QStringList({"0", "English"}));
}

// Every case must show the same error and then exit with -1. A document with German but no English
// is unusable, just like an empty one.
TEST(LanguageManager, AnUnusableDocumentIsFatal) {
    const QStringList expected{
        "show:Error!|Cannot load the language resource!\n\nProgram will terminate now!", "exit:-1"};
    const struct {
        const char* what;
        QByteArray document;
    } cases[] = {
        {"empty", QByteArray()},
        {"not XML", "garbage"},
        {"German only", "<deduzur><language name='German'/></deduzur>"},
        {"no language element", "<deduzur><section id='resources'/></deduzur>"},
        {"missing resource", TLanguageManager::resource("NoSuchResource")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto s = start(c.document, germanLocale());
        EXPECT_EQ(s->failure.calls, expected);
        // Should the process go on, the manager answers without languages.
        EXPECT_EQ(s->manager->text(1), "#error - string not found!");
        EXPECT_TRUE(s->manager->currentName().isEmpty());
    }
}

// The id must parse as an integer. This fault is thrown as Language::Error out of the constructor
// instead of being reported through the failure recorder.
TEST(LanguageManager, NonNumericMessageIdIsRefused) {
    RecordingFailure failure;
    try {
        TLanguageManager m("<deduzur><language name='English'><section id='resources'>"
                           "<key id='12a'>x</key></section></language></deduzur>",
                           englishLocale(), failure);
        FAIL() << "a non-numeric id must raise";
    } catch (const Language::Error& e) {
        EXPECT_EQ(e.message(), "'12a' is not a valid integer value");
    }
    EXPECT_THROW(TLanguage(nullptr), Language::Error);
}

// After the registered manager is destroyed, instance() returns null instead of a dangling
// pointer.
TEST(LanguageManager, ProcessWideInstance) {
    const auto s = start(twoLanguages, englishLocale());
    TLanguageManager::setInstance(s->manager.get());
    EXPECT_EQ(TLanguageManager::instance(), s->manager.get());
    s->manager.reset();
    EXPECT_EQ(TLanguageManager::instance(), nullptr) << "a destroyed manager is forgotten";
}

} // namespace
