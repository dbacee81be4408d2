// SPDX-License-Identifier: GPL-3.0-or-later
#include "defines/Paths.h"
#include "defines/TUniqueList.h"
#include "defines/Texts.h"
#include "defines/core_allocatable.h"
#include "defines/core_allocator.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>
#include <QRegularExpression>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <limits>
#include <list>
#include <map>
#include <string>
#include <vector>

// Each path is split at its last '/'. With no slash, both dirOf and nameOf return the whole path.
// A leading slash gives an empty dir, and a trailing slash gives an empty name.
TEST(Paths, SplitAtTheLastSlash) {
    struct Case {
        QString path;
        QString dir;
        QString name;
    };
    const Case cases[] = {
        {"/a/b.jpg", "/a", "b.jpg"},
        {"b.jpg", "b.jpg", "b.jpg"},
        {"/b.jpg", "", "b.jpg"},
        {"/pics/2009/", "/pics/2009", ""},
        {"/pics/2009/IMG 01.JPG", "/pics/2009", "IMG 01.JPG"},
        {"rel/dir/x", "rel/dir", "x"},
        {"a\\b.jpg", "a\\b.jpg", "a\\b.jpg"}, // a backslash is part of a Linux name
        {"", "", ""},
        {"/", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(dirOf(c.path), c.dir);
        EXPECT_EQ(nameOf(c.path), c.name);
    }
}

// Bytes are shown up to 899. From 900 bytes, the value is divided by 1024 with two decimals, so
// 900 gives 0.8789, shown as "0.88 KB". KB, and likewise MB, run up to exactly 900 of that unit.
TEST(SizeText, UnitsAndRounding) {
    struct Case {
        std::uint64_t bytes;
        const char* text;
    };
    const Case cases[] = {
        {0, "0 b"},
        {1, "1 b"},
        {899, "899 b"},
        {900, "0.88 KB"},
        {1024, "1.00 KB"},
        {1536, "1.50 KB"},
        {921600, "900.00 KB"}, // exactly 900 KB stays in KB
        {921601, "0.88 MB"},
        {1572864, "1.50 MB"},
        {943718400, "900.00 MB"},
        {943718401, "0.88 GB"},
        {5ull << 30, "5.00 GB"},
        {1ull << 50, "1048576.00 GB"}, // no unit beyond GB
        {std::numeric_limits<std::uint64_t>::max(), "17179869184.00 GB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(sizeText(c.bytes), c.text);
    }
}

namespace {

// File time of a Unix time: 100 ns units since 1601-01-01.
std::int64_t fileTimeOf(std::int64_t unixSeconds) {
    // 11644473600 is the number of seconds from 1601-01-01 to 1970-01-01. Example: fileTimeOf(0) =
    // 116444736000000000.
    return (unixSeconds + 11644473600LL) * 10000000LL;
}

// Sets TZ for its lifetime.
class ZoneScope {
public:
    // Remembers any existing TZ value, so the destructor can restore it or remove it. tzset makes
    // the C library's local-time conversions pick up the new zone.
    explicit ZoneScope(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            had_ = true;
            old_ = old;
        }
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneScope() {
        if (had_) {
            setenv("TZ", old_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    bool had_ = false;
    std::string old_;
};

} // namespace

TEST(DateTimeText, LocalDateAndTwentyFourHourTime) {
    // In a POSIX TZ string, the offset sign is inverted, so "-05:30" means ahead of UTC. Example:
    // 23:31:30 UTC plus 5:30 is 05:01:30 on the next day.
    ZoneScope zone("XST-05:30"); // five and a half hours east of UTC, no summer time
    struct Case {
        std::int64_t fileTime;
        QDate localDate;
        const char* localTime;
    };
    const Case cases[] = {
        {fileTimeOf(1234567890), QDate(2009, 2, 14), "05:01:30"}, // 2009-02-13 23:31:30 UTC
        {fileTimeOf(1234567890) + 9999999, QDate(2009, 2, 14), "05:01:30"}, // fractions drop
        {fileTimeOf(1700000000), QDate(2023, 11, 15), "03:43:20"},
        {fileTimeOf(43200), QDate(1970, 1, 1), "17:30:00"}, // 13:00 hours in 24-hour form
        {fileTimeOf(-1), QDate(1970, 1, 1), "05:29:59"},
        {0, QDate(1601, 1, 1), "05:30:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileTime);
        EXPECT_EQ(timeText(c.fileTime), c.localTime);
        // The expected date is formatted with the system locale's short format, so the test does
        // not depend on one particular locale.
        EXPECT_EQ(dateText(c.fileTime),
                  QLocale::system().toString(c.localDate, QLocale::ShortFormat));
    }
}

TEST(DateTimeText, FileTimesAreUtc) {
    EXPECT_EQ(fileTimeToDateTime(fileTimeOf(0)).toSecsSinceEpoch(), 0);
    EXPECT_EQ(fileTimeToDateTime(0).date(), QDate(1601, 1, 1));
    // One 100 ns unit before the epoch must floor to −1 ms. Truncating toward zero would give 0.
    EXPECT_EQ(fileTimeToDateTime(fileTimeOf(0) - 1).toMSecsSinceEpoch(), -1)
        << "floor, not truncation";
}

TEST(LogTimeStamp, BracketedTwentyFourHourClock) {
    const QString stamp = logTimeStamp();
    // The stamp is a bracketed hh:mm:ss with hours 00–23, followed by exactly one space.
    EXPECT_TRUE(
        QRegularExpression("^\\[([01]\\d|2[0-3]):[0-5]\\d:[0-5]\\d\\] $").match(stamp).hasMatch())
        << stamp.toStdString();
}

TEST(TUniqueList, AddNewReturnsOnlyTheNewStrings) {
    using List = TUniqueList<int>;
    List list;
    // An empty list accepts both entries and returns them in input order.
    auto added = list.addNew({{"/pics", 1}, {"/docs", 2}});
    ASSERT_TRUE(added.has_value());
    EXPECT_EQ(*added, (List::Entries{{"/pics", 1}, {"/docs", 2}}));

    struct Case {
        const char* what;
        List::Entries input;
        std::optional<List::Entries> expected;
    };
    // The cases run in order against the same list, so each case sees what the earlier ones added.
    const Case cases[] = {
        {"one already present",
         {{"/pics", 3}, {"/pics/2009", 4}},
         List::Entries{{"/pics/2009", 4}}},
        {"all present", {{"/pics", 5}, {"/docs", 6}}, std::nullopt},
        {"case differs: another folder", {{"/Pics", 7}}, List::Entries{{"/Pics", 7}}},
        {"listed twice", {{"/x", 8}, {"/x", 9}}, List::Entries{{"/x", 8}}},
        {"empty list", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(list.addNew(c.input), c.expected);
    }
    // Iteration is sorted by UTF-16 code unit, so 'P' (0x50) comes before 'd' (0x64), and "/Pics"
    // leads.
    EXPECT_EQ(std::vector<QString>(list.begin(), list.end()),
              (std::vector<QString>{"/Pics", "/docs", "/pics", "/pics/2009", "/x"}))
        << "ordered by code unit";

    EXPECT_TRUE(list.remove("/pics"));
    // remove reports true only when the string was present, so a second removal of the same string
    // gives false.
    EXPECT_FALSE(list.remove("/pics"));
    EXPECT_FALSE(list.contains("/pics"));
    EXPECT_EQ(list.addNew({{"/pics", 10}}), (List::Entries{{"/pics", 10}})) << "new again";
    list.clear();
    EXPECT_EQ(list.size(), 0u);
}

TEST(CoreAllocator, ServesStandardContainers) {
    // A thousand growing strings force the vector to reallocate several times through
    // core_allocator.
    std::vector<std::string, core_allocator<std::string>> strings;
    for (int i = 0; i < 1000; ++i) {
        strings.push_back("entry " + std::to_string(i));
    }
    std::map<int, double, std::less<>, core_allocator<std::pair<const int, double>>> map;
    std::list<int, core_allocator<int>> list;
    std::deque<int, core_allocator<int>> deque;
    for (int i = 0; i < 1000; ++i) {
        map[i] = i * 0.5;
        list.push_back(i);
        deque.push_front(i);
    }
    EXPECT_EQ(strings[999], "entry 999");
    EXPECT_EQ(map[500], 250.0);
    EXPECT_EQ(list.back(), 999);
    EXPECT_EQ(deque.front(), 999);
    // Allocators of different value types compare equal, so memory from one may be freed through
    // another.
    EXPECT_TRUE(core_allocator<int>() == core_allocator<double>());
}

TEST(CoreAllocator, AnImpossibleSizeRaisesBadAlloc) {
    core_allocator<std::uint64_t> allocator;
    try {
        (void)allocator.allocate(std::numeric_limits<std::size_t>::max() / 4);
        ADD_FAILURE() << "allocated";
    } catch (const std::bad_alloc& failure) {
        EXPECT_STREQ(failure.what(), "bad allocation");
        const auto* positioned = dynamic_cast<const core_bad_alloc*>(&failure);
        ASSERT_NE(positioned, nullptr);
        EXPECT_EQ(positioned->where().file, "core_allocator");
    }
}

namespace {

// Deriving from core_allocatable routes new and new[] of Entry through its operators.
// make_unique<Entry[]> exercises the array form.
struct Entry : core_allocatable {
    std::int64_t size = 0;
    QString name;
};

} // namespace

TEST(CoreAllocatable, ObjectsAndArraysLiveOnTheCoreHeap) {
    auto one = std::make_unique<Entry>();
    one->name = "a.jpg";
    auto many = std::make_unique<Entry[]>(100);
    many[99].size = 99;
    EXPECT_EQ(one->name, "a.jpg");
    EXPECT_EQ(many[99].size, 99);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The sanitizers abort on such a request instead of failing it.
TEST(CoreAllocatable, AFailedAllocationRaisesBadAlloc) {
    try {
        // The delete runs only if this impossible request succeeds, which the test then reports as
        // a failure.
        void* block = core_allocatable::operator new(std::numeric_limits<std::size_t>::max() / 2);
        core_allocatable::operator delete(block);
        ADD_FAILURE() << "allocated";
    } catch (const core_bad_alloc& failure) {
        EXPECT_EQ(failure.where().file, "core_allocatable");
    }
}
#endif
