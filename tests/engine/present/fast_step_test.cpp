// SPDX-License-Identifier: GPL-3.0-or-later
// Series keys, stepping over a series, and the order of matches.
#include "present_support.h"

#include "search/FastStep.h"
#include "search/MatchOrder.h"

namespace {

TEST(SeriesKey, Table) {
    const struct {
        QString path;
        QString key;
    } cases[] = {
        {"/Photos/Trip 2009/IMG_0012.JPG", "gmi/pirt/sotohp/"},
        {"/Photos/Trip 2009/IMG_0013.JPG", "gmi/pirt/sotohp/"},
        {"/p/img_0012.jpg", "gmi/p/"},
        {"/p/IMG-0099.png", "gmi/p/"},
        // Only the last extension goes, and only from the file name.
        {"/p/scan.tar.gz", "ratnacs/p/"},
        {"/v1.2/photo", "otohp/v/"},
        // Digits, blanks, punctuation and other letters are dropped...
        {"/a b/\u00fc-x_9 (2).png", "x/ba/"},
        // ...but a unit is judged by its low byte: U+0142 (l with stroke)
        // reads as 'B'.
        {"/x/\u0142", "B/x/"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(seriesKey(c.path), c.key);
    }
    EXPECT_NE(seriesKey("/p/img_1.jpg"), seriesKey("/q/img_1.jpg"));
    EXPECT_NE(seriesKey("/p/img_1.jpg"), seriesKey("/p/sub/img_1.jpg"));
}

TEST(MatchOrder, Table) {
    TMatrix b9, b10, upper, invalid, spaced, joined;
    b9.setPath("/p/img9.png");
    b10.setPath("/p/img10.png");
    upper.setPath("/p/Z.png");
    invalid.setPath("/p/a.png");
    spaced.setPath("/p/a 1.png"); // the natural order skips white space...
    joined.setPath("/p/a1.png");
    b9.valid = b10.valid = upper.valid = spaced.valid = joined.valid = 1;
    const struct {
        TMRes a, b;
        bool less;
    } cases[] = {
        {{&b9, 3}, {&b10, 5}, true},         // smaller difference first
        {{&b10, 3}, {&b9, 5}, true},         // whatever the names
        {{&b9, 4}, {&b10, 4}, true},         // natural order of the names
        {{&b10, 4}, {&b9, 4}, false},        //
        {{&upper, 4}, {&b9, 4}, true},       // case-sensitive: 'Z' before 'i'
        {{&b9, 4}, {&b9, 4}, false},         // irreflexive
        {{&spaced, 4}, {&joined, 4}, true},  // ...so the bytes decide: ' ' < '1'
        {{&joined, 4}, {&spaced, 4}, false}, //
        {{&invalid, 0}, {&b9, 9}, false},    // an invalid partner goes last...
        {{&b9, 9}, {&invalid, 0}, true},     // ...both ways round
        {{nullptr, 0}, {&invalid, 0}, false}, {{&invalid, 0}, {nullptr, 0}, true},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(matchLess(cases[i].a, cases[i].b), cases[i].less);
    }
}

using FastStepTest = PresentFixture;

TEST_F(FastStepTest, FilterRemovesOnlyTheSteppedSeriesAndRecordsThePairs) {
    TMatrix& first = file("s/img_0001.png");
    TMatrix& sameSeries = file("s/IMG-0002.jpg");
    TMatrix& otherName = file("s/other_7.png");
    TMatrix& otherFolder = file("t/img_0003.png");
    TMatrix& sameSeries2 = file("s/img_0004.png");
    const std::vector<TMatrix*> all{&sameSeries, &otherName, &otherFolder, &sameSeries2};

    TFastStepManager manager;
    TMResList matches = group(first, all)->matches;
    EXPECT_EQ(manager.filterGroup(first, matches, *store), 0) << "nothing stepped over yet";
    EXPECT_EQ(matches.size(), 4u);

    manager.stepOver(otherFolder); // another folder's series does not count here
    EXPECT_EQ(manager.filterGroup(first, matches, *store), 0);
    EXPECT_EQ(matches.size(), 4u);

    manager.stepOver(first);
    EXPECT_TRUE(manager.contains(seriesKey(first.path())));
    EXPECT_EQ(manager.filterGroup(first, matches, *store), 2);
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].other, &otherName);
    EXPECT_EQ(matches[0].difference, 1);
    EXPECT_EQ(matches[1].other, &otherFolder);
    EXPECT_EQ(declared(first, all), (std::vector<TMatrix*>{&sameSeries, &sameSeries2}));

    manager.clear();
    EXPECT_TRUE(manager.empty());
    matches = group(first, all)->matches;
    EXPECT_EQ(manager.filterGroup(first, matches, *store), 0);
}

} // namespace
