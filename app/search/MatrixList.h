// SPDX-License-Identifier: GPL-3.0-or-later
// All entries of one search, by value in one array, so that the comparison
// engine walks them by index. The filling stage adds entries and finishes the
// list; afterwards it is read only until the driver clears it.
#pragma once

#include "Threads/Locks.h"
#include "defines/core_allocator.h"
#include "search/TMatrix.h"

#include <cstddef>
#include <memory>
#include <vector>

class MatrixList {
public:
    MatrixList() = default;
    MatrixList(const MatrixList&) = delete;
    MatrixList& operator=(const MatrixList&) = delete;

    // Room for `entries` entries (the driver passes the number of files).
    void reserve(std::size_t entries);

    // Takes a heap entry from the filling stage: keeps it when `valid` is set,
    // frees it otherwise. A null entry is ignored. Safe from several threads.
    void add(std::unique_ptr<TMatrix> entry);

    // Readies the list for comparison: shows text 121 as the busy text, drops
    // the invalid entries (keeping the order of the rest), lets `comparator`
    // key every entry from the last to the first, then sorts (see `before`).
    // `comparator` needs `assignKey(TMatrix&)`; what it throws passes through
    // with the list already without its invalid entries.
    template <class Comparator>
    void finish(Comparator& comparator) {
        announceFinish();
        Locks::Locker locked(lock_);
        removeInvalid();
        for (std::size_t index = entries_.size(); index-- > 0;) {
            comparator.assignKey(entries_[index]);
        }
        sort();
    }

    std::size_t count() const { return entries_.size(); }
    // Entry `index` (0-based, below count()).
    TMatrix& entry(std::size_t index) { return entries_[index]; }
    const TMatrix& entry(std::size_t index) const { return entries_[index]; }

    // Destroys every entry and gives the array's memory back.
    void clear();

    // The finished order: still images before videos; then directories (the
    // text before the last '/') in natural order ignoring case, ties broken
    // exactly so that directories differing only in case stay apart; then
    // whole names the same way.
    static bool before(const TMatrix& a, const TMatrix& b);

private:
    void announceFinish();
    void removeInvalid();
    void sort();

    Locks::Fast lock_;
    std::vector<TMatrix, core_allocator<TMatrix>> entries_;
};
