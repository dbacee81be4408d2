// SPDX-License-Identifier: GPL-3.0-or-later
#include "defines/NaturalCompare.h"

#include <QChar>

namespace {

// A position past the end reads as 0, which is neither a digit nor blank.
char16_t at(QStringView s, qsizetype i) {
    return i < s.size() ? s[i].unicode() : char16_t{0};
}

bool isBlank(char16_t c) {
    // The range test relies on \t through \r being the consecutive code units 9 to 13.
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool isDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

// Two right-aligned integers: the longer run wins; at equal length the first
// differing digit decides.
int compareRight(QStringView a, qsizetype i, QStringView b, qsizetype j) {
    // bias keeps the first differing digit but only counts when both runs end together; "99" vs
    // "100" sets bias 1, then a ends first and -1 is returned.
    int bias = 0;
    for (;; ++i, ++j) {
        const char16_t ca = at(a, i);
        const char16_t cb = at(b, j);
        const bool digitA = isDigit(ca);
        const bool digitB = isDigit(cb);
        if (!digitA && !digitB) {
            return bias;
        }
        if (!digitA) {
            return -1;
        }
        if (!digitB) {
            return 1;
        }
        if (bias == 0 && ca != cb) {
            bias = ca < cb ? -1 : 1;
        }
    }
}

// Two left-aligned fractions: the first differing digit decides; the run that
// ends first is smaller.
int compareLeft(QStringView a, qsizetype i, QStringView b, qsizetype j) {
    for (;; ++i, ++j) {
        const char16_t ca = at(a, i);
        const char16_t cb = at(b, j);
        const bool digitA = isDigit(ca);
        const bool digitB = isDigit(cb);
        if (!digitA && !digitB) {
            return 0;
        }
        if (!digitA) {
            return -1;
        }
        if (!digitB) {
            return 1;
        }
        // Length does not matter here: "05" vs "049" has equal '0', then '5' > '4' returns 1.
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
}

} // namespace

int naturalCompare(QStringView a, QStringView b, bool ignoreCase) {
    // Settling empty strings first lets the main loop assume each side has at least one character.
    if (a.isEmpty() || b.isEmpty()) {
        return a.isEmpty() ? (b.isEmpty() ? 0 : -1) : 1;
    }
    qsizetype i = 0;
    qsizetype j = 0;
    for (;;) {
        while (isBlank(at(a, i))) {
            ++i;
        }
        while (isBlank(at(b, j))) {
            ++j;
        }
        char16_t ca = at(a, i);
        char16_t cb = at(b, j);
        // A leading zero on either side selects fraction comparison: "02" vs "1" goes to
        // compareLeft, where '0' < '1' returns -1.
        if (isDigit(ca) && isDigit(cb)) {
            const int result =
                (ca == u'0' || cb == u'0') ? compareLeft(a, i, b, j) : compareRight(a, i, b, j);
            // Tied runs fall through: their first digits are equal, so the loop steps on through
            // the run one digit at a time.
            if (result != 0) {
                return result;
            }
        }
        // Both strings ending in blanks after the same text end here as equal, e.g. "a " and "a
        // ".
        if (i >= a.size() && j >= b.size()) {
            return 0;
        }
        if (ignoreCase) {
            // Upper-casing comes after the digit check, so case never affects numeric runs.
            ca = QChar(ca).toUpper().unicode();
            cb = QChar(cb).toUpper().unicode();
        }
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
        ++i;
        ++j;
        const bool endA = i >= a.size();
        const bool endB = j >= b.size();
        // The string that ends first is the smaller, e.g. "ab" < "abc".
        if (endA || endB) {
            return endA == endB ? 0 : (endA ? -1 : 1);
        }
    }
}
