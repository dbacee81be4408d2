// SPDX-License-Identifier: GPL-3.0-or-later
// All entries of one search, by value in one array, so that the comparison
// engine walks them by index. The filling stage adds entries and finishes the
// list; afterwards it is read only until the driver clears it.
#pragma once

#include "Threads/Locks.h"
#include "defines/core_allocator.h"
#include "model/TMatrix.h"
#include "search/DirComparator.h"
#include "search/FillSetup.h"

#include <QStringList>

#include <cstddef>
#include <memory>
#include <vector>

class MatrixList {
public:
    // An empty list whose entries `comparator` keys when the list is
    // finished; the comparator (owned by the search driver) outlives it.
    explicit MatrixList(DirComparator::Base& comparator) : comparator_(comparator) {}
    MatrixList(const MatrixList&) = delete;
    MatrixList& operator=(const MatrixList&) = delete;

    // Room for `entries` entries (the driver passes the number of files).
    void reserve(std::size_t entries);

    // Runs the filling stage (ThreadsFillers.h) over files and waits for it,
    // dispatching the calling thread's events meanwhile (call it on the main
    // thread). Entries of files that could be analysed are added in worker
    // order, then the list is finished unless abortRequested was set. An
    // empty list starts no thread. What ends the stage early is raised here,
    // as Threads::Thread::run raises it (EKnownThreadingException whose inner
    // message is the stage's: "Thread (likely) crashed", a cache failure, ...).
    void fill(const QStringList& files, const FillSetup& setup);

    // Takes a heap entry from the filling stage: keeps it when `valid` is set,
    // frees it otherwise. A null entry is ignored. Safe from several threads.
    void add(std::unique_ptr<TMatrix> entry);

    // Readies the list for comparison: shows text 121 as the busy text, drops
    // the invalid entries (keeping the order of the rest), lets the
    // comparator key every entry from the last to the first, then sorts (see
    // `before`). What the comparator throws passes through with the list
    // already without its invalid entries.
    void finish();

    std::size_t count() const { return entries_.size(); }
    // Entry `index` (0-based, below count()).
    TMatrix& entry(std::size_t index) { return entries_[index]; }
    const TMatrix& entry(std::size_t index) const { return entries_[index]; }

    // Destroys every entry and gives the array's memory back.
    void clear();

    // The finished order: still images before videos; then directories (the
    // text before the last '/') folder by folder, each folder name in natural
    // order ignoring case with ties broken exactly, a directory before the
    // folders below it - so every folder's subtree stands together, whatever
    // its siblings are called; then whole names in that same natural order.
    static bool before(const TMatrix& a, const TMatrix& b);

private:
    void announceFinish();
    void removeInvalid();
    void sort();

    DirComparator::Base& comparator_;
    Locks::Fast lock_;
    std::vector<TMatrix, core_allocator<TMatrix>> entries_;
};
