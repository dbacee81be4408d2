// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/MatrixList.h"

#include "defines/NaturalCompare.h"
#include "language/Text.h"
#include "language/TextIds.h"
#include "messages/Messages.h"
#include "search/ThreadsFillers.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <utility>

namespace {

// A file name with where its directory ends, worked out once per entry so
// that the sort does not convert UTF-8 on every comparison.
struct SortKey {
    QString path;
    qsizetype directoryLength = 0; // the whole name when it holds no '/'
    std::uint16_t movie = 0;
    std::size_t index = 0;
};

SortKey keyOf(const TMatrix& entry, std::size_t index) {
    SortKey key{entry.path(), 0, entry.movie, index};
    const qsizetype slash = key.path.lastIndexOf(u'/');
    key.directoryLength = slash < 0 ? key.path.size() : slash;
    return key;
}

// Natural order ignoring case; where that calls two texts equal, the exact
// order decides, so that only identical texts are equal.
int compareForPeople(QStringView a, QStringView b) {
    const int natural = naturalCompare(a, b, true);
    return natural != 0 ? natural : a.compare(b, Qt::CaseSensitive);
}

// Directories folder by folder, so that a folder's whole subtree stands
// together: compared as whole texts, "/p/a-b" and "/p/a (2)" would fall
// between "/p/a" and "/p/a/sub" ('-' and ' ' sort before '/'), and "/p/A/x"
// between "/p/a" and "/p/a/x", splitting the runs that the keyed comparison
// routines walk. A directory comes before the folders below it.
int compareDirectories(QStringView a, QStringView b) {
    qsizetype i = 0;
    qsizetype j = 0;
    for (;;) {
        qsizetype endA = a.indexOf(u'/', i);
        qsizetype endB = b.indexOf(u'/', j);
        endA = endA < 0 ? a.size() : endA;
        endB = endB < 0 ? b.size() : endB;
        const int folder = compareForPeople(a.sliced(i, endA - i), b.sliced(j, endB - j));
        if (folder != 0) {
            return folder;
        }
        const bool lastA = endA >= a.size();
        const bool lastB = endB >= b.size();
        if (lastA || lastB) {
            return lastA == lastB ? 0 : (lastA ? -1 : 1);
        }
        i = endA + 1;
        j = endB + 1;
    }
}

bool keyBefore(const SortKey& a, const SortKey& b) {
    if (a.movie != b.movie) {
        return a.movie < b.movie;
    }
    const int directories = compareDirectories(QStringView(a.path).first(a.directoryLength),
                                               QStringView(b.path).first(b.directoryLength));
    if (directories != 0) {
        return directories < 0;
    }
    return compareForPeople(a.path, b.path) < 0;
}

} // namespace

void MatrixList::reserve(std::size_t entries) {
    Locks::Locker locked(lock_);
    entries_.reserve(entries);
}

void MatrixList::fill(const QStringList& files, const FillSetup& setup) {
    if (files.isEmpty()) {
        return;
    }
    auto filler = Threads::Owned<FillerThread>::make(files, *this, setup);
    filler->run();
}

void MatrixList::finish() {
    announceFinish();
    Locks::Locker locked(lock_);
    removeInvalid();
    for (std::size_t index = entries_.size(); index-- > 0;) {
        comparator_.assignKey(entries_[index]);
    }
    sort();
}

void MatrixList::add(std::unique_ptr<TMatrix> entry) {
    if (!entry || entry->valid == 0) {
        return;
    }
    // The heap entry goes when `entry` leaves scope; its text moves over.
    Locks::Locker locked(lock_);
    entries_.push_back(std::move(*entry));
}

void MatrixList::clear() {
    Locks::Locker locked(lock_);
    std::vector<TMatrix, core_allocator<TMatrix>>().swap(entries_);
}

bool MatrixList::before(const TMatrix& a, const TMatrix& b) {
    return keyBefore(keyOf(a, 0), keyOf(b, 0));
}

void MatrixList::announceFinish() {
    sendStatusText(languageText(TextId::PreparingResults));
}

void MatrixList::removeInvalid() {
    std::erase_if(entries_, [](const TMatrix& entry) { return entry.valid == 0; });
}

void MatrixList::sort() {
    std::vector<SortKey> keys;
    keys.reserve(entries_.size());
    for (std::size_t index = 0; index < entries_.size(); ++index) {
        keys.push_back(keyOf(entries_[index], index));
    }
    std::sort(keys.begin(), keys.end(), keyBefore);

    std::vector<TMatrix, core_allocator<TMatrix>> sorted;
    sorted.reserve(entries_.size());
    for (const SortKey& key : keys) {
        sorted.push_back(std::move(entries_[key.index]));
    }
    entries_.swap(sorted);
}
