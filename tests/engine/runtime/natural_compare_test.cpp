// SPDX-License-Identifier: GPL-3.0-or-later
#include "defines/NaturalCompare.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <QString>

#include <cctype>
#include <random>
#include <string>

namespace {

// strnatcmp.c by Martin Pool (zlib licence), transcribed literally on char
// strings: the independent answer for strings without trailing blanks, where
// its end rules and those of the UTF-16 version coincide.
int isdigitC(char c) {
    // The value goes through unsigned char before each <cctype> call, because a negative char,
    // which is any byte above 0x7F where char is signed, is undefined as an argument. The cast
    // makes every byte a valid input.
    return std::isdigit(static_cast<unsigned char>(c));
}
int isspaceC(char c) {
    return std::isspace(static_cast<unsigned char>(c));
}
char toupperC(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// Compares two digit runs that have no leading zero as whole numbers. The longer run wins, and at
// equal length the first differing digit decides; `bias` remembers that digit. Example: "25"
// against "5" sets bias to -1 at 2<5, then meets a digit against a non-digit and returns +1, so 25
// > 5.
int compareRightC(const char* a, const char* b) {
    int bias = 0;
    for (;; a++, b++) {
        if (!isdigitC(*a) && !isdigitC(*b))
            return bias;
        if (!isdigitC(*a))
            return -1;
        if (!isdigitC(*b))
            return +1;
        if (*a < *b) {
            if (!bias)
                bias = -1;
        } else if (*a > *b) {
            if (!bias)
                bias = +1;
        } else if (!*a && !*b)
            return bias;
    }
}

// Compares digit runs that start with a zero as fractions. The first differing digit decides at
// once, and a run that ends first is smaller. Example: in "x0.05" against "x0.5", the runs "05"
// and "5" meet '0'<'5' and return -1.
int compareLeftC(const char* a, const char* b) {
    for (;; a++, b++) {
        if (!isdigitC(*a) && !isdigitC(*b))
            return 0;
        if (!isdigitC(*a))
            return -1;
        if (!isdigitC(*b))
            return +1;
        if (*a < *b)
            return -1;
        if (*a > *b)
            return +1;
    }
}

// Walks both strings in step: it skips blanks, sends a pair of digit runs to the left or right
// comparison, and otherwise compares one character, uppercased when foldCase is set. After a digit
// comparison returns 0, it steps one character and re-enters the digit branch on the rest of the
// runs.
int strnatcmp0(const char* a, const char* b, int foldCase) {
    int ai = 0, bi = 0;
    for (;;) {
        char ca = a[ai];
        char cb = b[bi];
        while (isspaceC(ca))
            ca = a[++ai];
        while (isspaceC(cb))
            cb = b[++bi];
        if (isdigitC(ca) && isdigitC(cb)) {
            // The fraction rule applies when either run opens with '0'. Example: in "img02"
            // against "img1", ca is '0', so the left comparison sees '0'<'1' and gives -1, as in
            // the table.
            const int fractional = (ca == '0' || cb == '0');
            const int result =
                fractional ? compareLeftC(a + ai, b + bi) : compareRightC(a + ai, b + bi);
            if (result != 0)
                return result;
        }
        // Blanks were skipped just above, so "a 1" and "a1" end together and compare equal. For
        // the same reason, "a" against "a " gives 0 here. This differs from the UTF-16 version's
        // -1, which is why the random strings lose their trailing blanks.
        if (!ca && !cb)
            return 0;
        if (foldCase) {
            ca = toupperC(ca);
            cb = toupperC(cb);
        }
        if (ca < cb)
            return -1;
        if (ca > cb)
            return +1;
        ++ai;
        ++bi;
    }
}

} // namespace

// Each pair is checked in both orders, expecting the negated result when swapped, so every row
// also proves the comparison antisymmetric in both case modes.
TEST(NaturalCompare, KnownOrders) {
    struct Case {
        const char16_t* a;
        const char16_t* b;
        int sensitive;   // expected result, case-sensitive
        int insensitive; // expected result, ignoring case
    };
    // Case-sensitive order is by code unit, so 'A' sorts before 'a'. That is how "IMG_0003" sorts
    // before "img_0002" when case counts but after it by number when case is ignored.
    const Case cases[] = {
        {u"img2", u"img10", -1, -1},
        {u"img10", u"img2", 1, 1},
        {u"img02", u"img1", -1, -1}, // fraction rule: 0.2 < 1
        {u"img1", u"img01", 1, 1},
        {u"x0.05", u"x0.5", -1, -1}, // a leading zero compares digit by digit
        {u"x0.5", u"x0.25", -1, -1}, // without one, the longer run is larger
        {u"v007", u"v0070", -1, -1}, // the run that ends first is smaller
        {u"a 1", u"a1", 0, 0},
        {u"a  b", u"ab", 0, 0},
        {u" \t\nz", u"z", 0, 0},
        {u"ABC", u"abc", -1, 0},
        {u"abc", u"ABD", 1, -1},
        {u"", u"", 0, 0},
        {u"", u"a", -1, -1},
        {u"a", u"", 1, 1},
        {u"", u" ", -1, -1},   // empty before anything, even a blank
        {u"a", u"a ", -1, -1}, // the string that ends first is smaller
        {u"a ", u"a", 1, 1},
        {u"a ", u"ab", -1, -1},
        {u"file9.jpg", u"file9.jpg", 0, 0},
        {u"123456789012345678901234567890", u"123456789012345678901234567891", -1, -1},
        {u"99999999999999999999", u"100000000000000000000", -1, -1}, // longer run is larger
        {u"pic 7", u"pic 07", 1, 1},
        {u"\u00e4bc", u"abc", 1, 1}, // beyond ASCII: by code unit
        {u"\u00e4", u"\u00c4", 1, 0},
        {u"IMG_0001", u"img_0002", -1, -1},
        {u"IMG_0003", u"img_0002", -1, 1},
    };
    for (const Case& c : cases) {
        const QString a = QString::fromUtf16(c.a);
        const QString b = QString::fromUtf16(c.b);
        // The trace names the pair in any failure, because the loop alone does not show which row
        // failed.
        SCOPED_TRACE(("\"" + a + "\" vs \"" + b + "\"").toStdString());
        EXPECT_EQ(naturalCompare(a, b, false), c.sensitive);
        EXPECT_EQ(naturalCompare(a, b, true), c.insensitive);
        EXPECT_EQ(naturalCompare(b, a, false), -c.sensitive);
        EXPECT_EQ(naturalCompare(b, a, true), -c.insensitive);
    }
}

// The alphabet holds '0' twice so leading zeros, and with them the fraction rule, turn up often.
// It has upper and lower pairs for case folding and space and tab for blank skipping. The fixed
// seed gives the same 20000 pairs on every run.
TEST(NaturalCompare, AgreesWithTheOriginalAlgorithmOnRandomStrings) {
    const std::string alphabet = "0012789aAbBzZ. _-\t";
    std::mt19937 random(20090314);
    std::uniform_int_distribution<int> length(0, 9);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    const auto make = [&] {
        std::string text;
        for (int n = length(random); n > 0; --n) {
            text += alphabet[pick(random)];
        }
        while (!text.empty() && isspaceC(text.back())) {
            text.pop_back(); // the end rules differ only after trailing blanks
        }
        return text;
    };
    for (int round = 0; round < 20000; ++round) {
        const std::string a = make();
        const std::string b = make();
        if (a.empty() || b.empty()) {
            continue; // covered by the table
        }
        for (const bool fold : {false, true}) {
            SCOPED_TRACE("\"" + a + "\" vs \"" + b + "\" fold " + std::to_string(fold));
            const int expected = strnatcmp0(a.c_str(), b.c_str(), fold);
            // Every alphabet character is ASCII, so fromLatin1 maps each char to one UTF-16 unit
            // of the same value, and code-unit order matches char order.
            ASSERT_EQ(naturalCompare(QString::fromLatin1(a), QString::fromLatin1(b), fold),
                      expected);
        }
    }
}
