// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/IniFile.h"
#include "settings/IniText.h"
#include "settings/SettingsError.h"

#include "test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

#include <random>

namespace {

// One lookup to check after reading a file.
struct Expected {
    QString section;
    QString key;
    QString value; // a null QString: the entry must be missing
};

// A literal with the NULs inside it.
template <std::size_t N>
QByteArray raw(const char (&text)[N]) {
    // N - 1 drops only the terminating NUL and keeps any inside the literal, which a const char*
    // conversion would cut off.
    return QByteArray(text, N - 1);
}

// `text` as UTF-16 little-endian with its byte order mark.
QByteArray utf16le(const QString& text) {
    // The mark FF FE, then the low and high byte of each UTF-16 unit. Units are copied one by one,
    // so unpaired surrogates can be written.
    QByteArray bytes("\xFF\xFE");
    for (const QChar c : text) {
        bytes += char(c.unicode() & 0xFF);
        bytes += char(c.unicode() >> 8);
    }
    return bytes;
}

class IniFileTest : public ::testing::Test {
protected:
    QString path(const QString& name = "test.ini") const { return dir_.filePath(name); }

    // The file holding `bytes`, read.
    IniFile fileWith(const QByteArray& bytes, const QString& name = "test.ini") {
        writeBytes(path(name), bytes);
        return IniFile(path(name));
    }

    // A fresh temporary directory for each test, removed with the fixture.
    QTemporaryDir dir_;
};

} // namespace

// Line ends, byte order marks, encodings and blanks must not change what is read. Names ignore
// case and values keep it. The first of two equal keys wins, and comments are no entries. Entries
// before any header belong to no section, while "[]" is a section whose name is empty.
TEST_F(IniFileTest, ReadsValuesAsThePersonMeantThem) {
    struct Case {
        const char* what;
        QByteArray bytes;
        QList<Expected> expected;
    };
    const Case cases[] = {
        {"CR LF line ends",
         "[config]\r\nthreshold=50\r\nlanguage=Deutsch\r\n",
         {{"config", "threshold", "50"}, {"config", "language", "Deutsch"}}},
        {"lone CR line ends",
         "[config]\rthreshold=50\rlanguage=Deutsch",
         {{"config", "language", "Deutsch"}}},
        {"UTF-8 byte order mark",
         "\xEF\xBB\xBF[config]\nthreshold=50\n",
         {{"config", "threshold", "50"}}},
        {"UTF-16 with byte order mark", utf16le("[c]\r\nk=\u00E9\r\n"), {{"c", "k", "\u00E9"}}},
        {"an unpaired UTF-16 surrogate reads as the character a save stores",
         utf16le(QString("[c]\nk=x") + QChar(0xD800) + "\nm=" + QChar(0xDC00) + QChar(0xD83D) +
                 QChar(0xDE00)),
         {{"c", "k", QString("x") + QChar::ReplacementCharacter},
          {"c", "m", QString(QChar::ReplacementCharacter) + "\U0001F600"}}},
        {"blanks around names, '=' and values",
         "  [ config ]  \n \t threshold \t=  50 \t\n",
         {{"config", "threshold", "50"}}},
        {"names ignore case, values keep it",
         "[Config]\nThreshold=Fifty\n",
         {{"config", "threshold", "Fifty"}, {"CONFIG", "THRESHOLD", "Fifty"}}},
        {"non-ASCII text",
         "[config]\nlanguage=Français\nlistautoloadlist=/bilder/Müller,/写真\n",
         {{"config", "language", "Français"},
          {"config", "listautoloadlist", "/bilder/Müller,/写真"}}},
        {"a line that is not UTF-8 reads as Latin-1",
         "[config]\nlanguage=Fran\xE7"
         "ais\nthreshold=50\n",
         {{"config", "language", "Français"}, {"config", "threshold", "50"}}},
        {"a no-break space ending a value is text",
         "[config]\nlanguage=x\u00A0\n",
         {{"config", "language", "x\u00A0"}}},
        {"the value runs from the first '='",
         "[web]\nhomepage=https://example.org/?a=b\n",
         {{"web", "homepage", "https://example.org/?a=b"}}},
        {"an empty value is there, and empty",
         "[config]\nlanguage=\n",
         {{"config", "language", ""}}},
        {"the first of two equal keys wins",
         "[config]\nthreshold=10\nTHRESHOLD=20\n",
         {{"config", "threshold", "10"}}},
        {"a repeated header continues its section",
         "[config]\na=1\n[tweaks]\nb=2\n[CONFIG]\nc=3\n",
         {{"config", "a", "1"}, {"config", "c", "3"}, {"tweaks", "b", "2"}}},
        {"comments are no entries",
         "[config]\n;threshold=10\n# language=x\n",
         {{"config", "threshold", QString()}, {"config", ";threshold", QString()}}},
        {"entries before any header belong to no section",
         "threshold=10\n[config]\n",
         {{"config", "threshold", QString()}, {"", "threshold", QString()}}},
        {"an empty section name", "[]\nk=v\n", {{"", "k", "v"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const IniFile file = fileWith(c.bytes);
        for (const Expected& e : c.expected) {
            SCOPED_TRACE((e.section + "/" + e.key).toStdString());
            // hasKey must agree with the expectation, and the "missing" fallback must appear only
            // for absent entries, so an empty value stays distinct from a missing one.
            EXPECT_EQ(file.hasKey(e.section, e.key), !e.value.isNull());
            EXPECT_EQ(file.readString(e.section, e.key, "missing"),
                      e.value.isNull() ? QString("missing") : e.value);
        }
    }
}

// Only an optional sign followed by decimal digits counts as a number. Empty text, hex, fractions,
// words and trailing letters all give the fallback. readBool is false only for 0. 4102444800
// exceeds 2147483647, so readInteger falls back to 7 while readInt64 returns it.
TEST_F(IniFileTest, NumbersAndSwitchesFallBackWhenNoNumberIsWritten) {
    struct Case {
        const char* value; // nullptr: no entry
        int integer;       // read with the fallback 7
        bool flag;         // read with the fallback true
        std::int64_t wide; // read with the fallback -1
    };
    const Case cases[] = {
        {nullptr, 7, true, -1},
        {"12", 12, true, 12},
        {"-3", -3, true, -3},
        {"+4", 4, true, 4},
        {"0", 0, false, 0},
        {"2", 2, true, 2},
        {"", 7, true, -1},
        {"abc", 7, true, -1},
        {"12abc", 7, true, -1},
        {"0x10", 7, true, -1},
        {"1.5", 7, true, -1},
        {"true", 7, true, -1},
        {"4102444800", 7, true, 4102444800}, // beyond 32 bits: a time in 2100
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value == nullptr ? "(none)" : c.value);
        QByteArray bytes = "[s]\n";
        if (c.value != nullptr) {
            bytes += QByteArray("k=") + c.value + "\n";
        }
        const IniFile file = fileWith(bytes);
        EXPECT_EQ(file.readInteger(u"s", u"k", 7), c.integer);
        EXPECT_EQ(file.readBool(u"s", u"k", true), c.flag);
        EXPECT_EQ(file.readInt64(u"s", u"k", -1), c.wide);
    }
}

// A new file keeps sections and keys in the order of their first write, stores switches as 1 and 0
// and text as UTF-8, and puts a blank line before every section after the first.
TEST_F(IniFileTest, WritesReadBackAsWritten) {
    IniFile file(path());
    file.writeString(u"config", u"language", "Français");
    file.writeInteger(u"config", u"threshold", -12);
    file.writeBool(u"config", u"cachemc", true);
    file.writeBool(u"config", u"cachenm", false);
    file.writeInteger(u"confupdt", u"update.ini", 4102444800);
    file.save();

    EXPECT_EQ(readBytes(path()),
              "[config]\nlanguage=Français\nthreshold=-12\ncachemc=1\ncachenm=0\n"
              "\n[confupdt]\nupdate.ini=4102444800\n");
    const IniFile again(path());
    EXPECT_EQ(again.readString(u"config", u"language"), "Français");
    EXPECT_EQ(again.readInteger(u"config", u"threshold", 0), -12);
    EXPECT_TRUE(again.readBool(u"config", u"cachemc", false));
    EXPECT_FALSE(again.readBool(u"config", u"cachenm", true));
    EXPECT_EQ(again.readInt64(u"confupdt", u"update.ini", 0), 4102444800);
}

// Comments, unknown sections and keys, and lines without '=' are kept, and a header without ']'
// stays a plain line of the section before it. A known key keeps its written spelling
// ("Threshold"). A new key goes to the end of its section and a new section to the end of the
// file. CR LF becomes LF, and blanks around '=' and values are dropped.
TEST_F(IniFileTest, EverythingUnknownSurvivesASave) {
    IniFile file = fileWith("; written by hand\r\n"
                            "[Extra]\r\n"
                            "colour = blue \r\n"
                            "# keep me\r\n"
                            "a line without equals\r\n"
                            "[config\r\n" // no ']': kept as a line of [Extra]
                            "[Config]\r\n"
                            "Threshold=50\r\n"
                            "unknown=x,\"y z\"\r\n");
    file.writeInteger(u"config", u"threshold", 60);
    file.writeString(u"config", u"language", "English");
    file.writeString(u"web", u"homepage", "https://example.org");
    file.save();

    EXPECT_EQ(readBytes(path()), "; written by hand\n"
                                 "\n[Extra]\n"
                                 "colour=blue\n"
                                 "# keep me\n"
                                 "a line without equals\n"
                                 "[config\n"
                                 "\n[Config]\n"
                                 "Threshold=60\n"
                                 "unknown=x,\"y z\"\n"
                                 "language=English\n"
                                 "\n[web]\n"
                                 "homepage=https://example.org\n");
}

// Every name or value that would read back differently from one line is refused: line breaks, '='
// in a key, keys opening with ';', '#' or '[', and blanks at either end of a name. Each refusal
// throws ESettings and leaves the content as it was, as the saved bytes show.
TEST_F(IniFileTest, RefusesWhatALineCannotHold) {
    struct Case {
        QString section;
        QString key;
        QString value;
    };
    const Case cases[] = {
        {"config", "language", "two\nlines"},
        {"config", "language", "cr\rhere"},
        {"con\nfig", "language", "x"},
        {"config", "lang\nuage", "x"},
        {"config", "a=b", "x"},
        {"config", ";note", "x"},
        {"config", "#note", "x"},
        {"config", "[tweaks", "]"},
        {"config", " padded", "x"},
        {"config ", "language", "x"},
    };
    IniFile file = fileWith("[config]\nlanguage=English\n");
    for (const Case& c : cases) {
        SCOPED_TRACE((c.section + "/" + c.key + "=" + c.value).toStdString());
        EXPECT_THROW(file.writeString(c.section, c.key, c.value), ESettings);
    }
    file.save();
    EXPECT_EQ(readBytes(path()), "[config]\nlanguage=English\n");
}

// The update merge copies whatever it read; every entry read from a file must
// be writable again and read back the same.
TEST_F(IniFileTest, EveryEntryReadCanBeWrittenBack) {
    // The names are deliberately awkward: brackets inside headers and keys, an empty key, a quoted
    // value, a padded section name, non-ASCII letters and a doubly bracketed header.
    const IniFile source = fileWith("[a]b]\n[x=1\nk]=v]\n=empty key\nq=\"quoted\"\n"
                                    "[ spaced name ]\nü=ö\n[[nested]]\nz=\n");
    // A file object without a name, written only through saveTo.
    IniFile copy;
    const QStringList sections = source.sections();
    for (const QString& section : sections) {
        const QStringList keys = source.keys(section);
        for (const QString& key : keys) {
            EXPECT_NO_THROW(copy.writeString(section, key, source.readString(section, key)));
        }
    }
    copy.saveTo(path("copy.ini"));
    const IniFile reread(path("copy.ini"));
    // Sections and keys must come back in the same order, not only with the same values.
    EXPECT_EQ(reread.sections(), source.sections());
    for (const QString& section : sections) {
        SCOPED_TRACE(section.toStdString());
        EXPECT_EQ(reread.keys(section), source.keys(section));
        const QStringList keys = source.keys(section);
        for (const QString& key : keys) {
            EXPECT_EQ(reread.readString(section, key, "missing"), source.readString(section, key));
        }
    }
}

TEST_F(IniFileTest, DamagedFilesGiveWhatCanBeReadAndNeverThrow) {
    std::mt19937 random(20240601); // fixed: the same bytes on every run
    QByteArray binary;
    for (int i = 0; i < 64 * 1024; ++i) {
        binary += char(random() & 0xFF);
    }
    // One line of 10 MiB, to check that size alone neither stops the reading nor loses the lines
    // after it.
    const QByteArray hugeLine(10 * 1024 * 1024, 'x');

    struct Case {
        const char* what;
        QByteArray bytes;
        QList<Expected> expected;
    };
    const Case cases[] = {
        {"binary bytes after the entries",
         "[config]\nthreshold=50\n" + binary,
         {{"config", "threshold", "50"}}},
        {"binary bytes with NULs in a value",
         raw("[config]\nlanguage=a\0b\n[tweaks]\nsaolevel=3\n"),
         {{"tweaks", "saolevel", "3"}}},
        {"invalid UTF-8",
         "[config]\nthreshold=\xFF\xFE"
         "50\n\xC3\x28=1\nsearchtype=2\n",
         {{"config", "threshold",
           "\u00FF\u00FE"
           "50"},
          {"config", "searchtype", "2"}}},
        {"a 10 MB value",
         "[config]\nlistautoloadlist=" + hugeLine + "\nthreshold=50\n",
         {{"config", "threshold", "50"}}},
        {"a 10 MB line without '='",
         "[config]\n" + hugeLine + "\nthreshold=50\n",
         {{"config", "threshold", "50"}}},
        {"a header without ']'",
         "[config\nthreshold=50\n[tweaks]\nsaolevel=3\n",
         {{"config", "threshold", QString()}, {"tweaks", "saolevel", "3"}}},
        {"only a '['", "[", {{"config", "threshold", QString()}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeBytes(path(), c.bytes);
        IniFile file;
        // The assignment sits inside the assertion so that a throwing constructor fails the test
        // instead of ending it.
        ASSERT_NO_THROW(file = IniFile(path()));
        for (const Expected& e : c.expected) {
            SCOPED_TRACE((e.section + "/" + e.key).toStdString());
            EXPECT_EQ(file.readString(e.section, e.key, "missing"),
                      e.value.isNull() ? QString("missing") : e.value);
        }
        // What was read is written back as it was read, and stays so: clean
        // UTF-8 text without the junk.
        ASSERT_NO_THROW(file.save());
        const QByteArray once = readBytes(path());
        EXPECT_TRUE(QUtf8StringView(once).isValidUtf8());
        EXPECT_FALSE(std::any_of(once.begin(), once.end(), [](char c) {
            return (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\t') || c == 0x7F;
        })) << "no control characters are written back";
        IniFile(path()).save();
        EXPECT_EQ(readBytes(path()), once);
    }
}

TEST_F(IniFileTest, MissingOrUnusableFilesReadAsEmpty) {
    // A directory carrying an ini file's name cannot be read as a file, yet it must read as empty
    // rather than fail.
    QDir(dir_.path()).mkdir("folder.ini");
    for (const QString& name : {QString("missing.ini"), QString("folder.ini"), QString()}) {
        SCOPED_TRACE(name.toStdString());
        // An empty QString gives a file object with no name at all.
        const IniFile file(name.isEmpty() ? QString() : path(name));
        EXPECT_TRUE(file.sections().isEmpty());
        EXPECT_EQ(file.readInteger(u"config", u"threshold", 35), 35);
    }
}

// Reload::No keeps the loaded entries under the new name, Reload::Yes reads the named file
// instead, and a file that does not exist reads as empty.
TEST_F(IniFileTest, RenameKeepsOrReloadsTheContent) {
    writeBytes(path("other.ini"), "[config]\nthreshold=80\n");
    IniFile file = fileWith("[config]\nthreshold=20\n");

    file.rename(path("copy.ini"), IniFile::Reload::No);
    EXPECT_EQ(file.fileName(), path("copy.ini"));
    EXPECT_EQ(file.readInteger(u"config", u"threshold", 0), 20);
    file.save();
    EXPECT_EQ(IniFile(path("copy.ini")).readInteger(u"config", u"threshold", 0), 20);

    file.rename(path("other.ini"), IniFile::Reload::Yes);
    EXPECT_EQ(file.readInteger(u"config", u"threshold", 0), 80);

    file.rename(path("missing.ini"), IniFile::Reload::Yes);
    EXPECT_TRUE(file.sections().isEmpty());
}

// Each failed saveTo names its target in the message and carries an inner reason. The old file
// keeps its bytes and no extra entry is left in the directory. The unsaved value 90 is still in
// memory, so a later save writes it.
TEST_F(IniFileTest, AFailedWriteNamesTheFileAndLosesNothing) {
    QDir(dir_.path()).mkdir("folder.ini");
    IniFile file = fileWith("[config]\nthreshold=20\n");
    file.writeInteger(u"config", u"threshold", 90);
    for (const QString& target : {path("folder.ini"), path("no/such/dir/x.ini")}) {
        SCOPED_TRACE(target.toStdString());
        try {
            file.saveTo(target);
            ADD_FAILURE() << "no error";
        } catch (const ESettings& error) {
            EXPECT_TRUE(error.message().contains(target)) << error.what();
            EXPECT_FALSE(error.innerMessage().isEmpty());
        }
    }
    EXPECT_EQ(readBytes(path()), "[config]\nthreshold=20\n");
    EXPECT_EQ(entriesOf(dir_.path()), (QStringList{"folder.ini", "test.ini"}));
    // The content is intact: a later write succeeds with it.
    file.save();
    EXPECT_EQ(IniFile(path()).readInteger(u"config", u"threshold", 0), 90);
}

// Root ignores permissions, so the directory could not stop the write. Read and execute alone
// forbid creating files in it, so the save fails, the old file stays and nothing new appears.
// Write permission is restored so the temporary directory can be removed.
TEST_F(IniFileTest, AnUnwritableDirectoryLeavesTheOldFileIntact) {
    if (runningAsRoot()) {
        GTEST_SKIP() << "permissions do not stop root";
    }
    const QString sub = dir_.filePath("locked");
    ASSERT_TRUE(QDir().mkdir(sub));
    const QString target = sub + "/dorvane.ini";
    writeBytes(target, "[config]\nthreshold=20\n");
    IniFile file(target);
    file.writeInteger(u"config", u"threshold", 90);

    ASSERT_TRUE(QFile::setPermissions(sub, QFile::ReadOwner | QFile::ExeOwner));
    EXPECT_THROW(file.save(), ESettings);
    QFile::setPermissions(sub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    EXPECT_EQ(readBytes(target), "[config]\nthreshold=20\n");
    EXPECT_EQ(entriesOf(sub), QStringList{"dorvane.ini"});
}

// The third field is true on the comment lines and false on the entries. The content mixes a
// preamble comment, a comment inside a section, a section with an empty name and a value
// containing '='.
TEST(IniText, ReadingWhatWasWrittenGivesTheSameContent) {
    IniContent content;
    content.preamble = {{{}, "; top", true}};
    content.sections = {{"config", {{"threshold", "50", false}, {{}, "# note", true}}},
                        {"", {{"k", "", false}}},
                        {"web", {{"homepage", "https://example.org/?a=b", false}}}};
    const QByteArray bytes = formatIni(content);
    // Formatting the parsed bytes must reproduce them byte for byte.
    EXPECT_EQ(formatIni(parseIni(bytes)), bytes);
    const IniContent back = parseIni(bytes);
    ASSERT_EQ(back.sections.size(), 3);
    EXPECT_EQ(back.sections[2].lines[0].value, "https://example.org/?a=b");
}

TEST(IniText, ByteOrderMarksAtTheStartOfALineAreDroppedBehindBlanksToo) {
    // Marks opening a line's bytes are dropped by the decoder; one behind
    // blanks or control characters must go too, or the written line (without
    // those blanks) would read differently from the line it came from.
    const char text[] = "\xEF\xBB\xBF\x00\x00\xEF\xBB\xBF[\n"
                        "[config]\n"
                        " \xEF\xBB\xBF \xEF\xBB\xBFthreshold=50\n"
                        "\xEF\xBB\xBF# note\n";
    // The size comes from the array, so the NULs in the text are kept.
    const QByteArray bytes(text, sizeof text - 1);
    const IniContent content = parseIni(bytes);
    // The first line is a mark, two NULs, another mark and '[': all that survives is the "[" line
    // before any section.
    ASSERT_EQ(content.preamble.size(), 1);
    EXPECT_EQ(content.preamble[0].value, "[");
    ASSERT_EQ(content.sections.size(), 1);
    ASSERT_EQ(content.sections[0].lines.size(), 2);
    EXPECT_EQ(content.sections[0].lines[0].key, "threshold");
    EXPECT_EQ(content.sections[0].lines[1].value, "# note");
    const QByteArray written = formatIni(content);
    EXPECT_EQ(formatIni(parseIni(written)), written);
}
