// SPDX-License-Identifier: GPL-3.0-or-later
// How the text output shows names: unchanged when harmless, otherwise in
// bash's $'...' quoting, which bash reads back as the very same bytes.
#include "TerminalText.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>

namespace {

QByteArray bashWord(const QByteArray& word) {
    QProcess bash;
    bash.start(QStringLiteral("bash"),
               {QStringLiteral("-c"), QString::fromLatin1("printf %s " + word)});
    bash.waitForFinished();
    return bash.readAllStandardOutput();
}

TEST(TerminalText, ControlCharactersAndForeignBytesAreQuotedAndReadBackExactly) {
    const struct {
        QByteArray name;
        QByteArray shown;
    } cases[] = {
        {"/p/plain name, with 'quotes' and \\.jpg", "/p/plain name, with 'quotes' and \\.jpg"},
        {"/p/\xc3\xa9t\xc3\xa9 \xf0\x9f\x93\xb7.jpg", "/p/\xc3\xa9t\xc3\xa9 \xf0\x9f\x93\xb7.jpg"},
        {"", ""},
        {"/p/a\nb.jpg", "$'/p/a\\nb.jpg'"},
        {"/p/\x1b]0;title\a.jpg", "$'/p/\\e]0;title\\a.jpg'"},
        {"/p/\t\r\b\f\v", "$'/p/\\t\\r\\b\\f\\v'"},
        {"/p/del\x7f", "$'/p/del\\177'"},
        {"/p/it's\x01\\", "$'/p/it\\'s\\001\\\\'"},
        {"/p/next\xc2\x85line", "$'/p/next\\302\\205line'"}, // C1 control
        {"/p/latin1-\xe9t\xe9", "$'/p/latin1-\\351t\\351'"}, // not UTF-8
        {"/p/cut\xc3", "$'/p/cut\\303'"},                    // sequence cut short
        {"/p/overlong\xc0\xaf", "$'/p/overlong\\300\\257'"}, // overlong '/'
        {"/p/surrogate\xed\xa0\x80", "$'/p/surrogate\\355\\240\\200'"},
        {"/p/1\x01"
         "2",
         "$'/p/1\\0012'"},                         // three digits, so a digit after stays
        {"$'not quoted'", "$'$\\'not quoted\\''"}, // the form stays unambiguous
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QByteArray shown = Cli::terminalSafe(c.name);
        EXPECT_EQ(shown, c.shown);
        for (const char byte : shown) {
            EXPECT_GE(static_cast<unsigned char>(byte), 0x20);
            EXPECT_NE(byte, '\x7f');
        }
        if (shown.startsWith("$'")) {
            EXPECT_EQ(bashWord(shown), c.name);
        }
    }
}

} // namespace
