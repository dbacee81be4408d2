// SPDX-License-Identifier: GPL-3.0-or-later
// FastStep: stepping over a whole series of pictures at once. Series such as
// img_0012.jpg, img_0013.jpg ... give many similar pairs that are not
// duplicates; once the person steps over a series, later groups lose the
// matches of that series, and the pairs are recorded as not-a-match so that
// they stay hidden in later searches too.
//
// Threads: main thread only (the result presentation and the search driver).
#pragma once

#include "model/Results.h"

#include <QString>

#include <set>

namespace Datastore {
class Store;
}

// The series a file belongs to: the path lower-cased, without the extension
// of its file name, reduced to the letters a-z and the '/' (digits, blanks,
// punctuation and other characters dropped; each UTF-16 unit is judged by its
// low byte), reversed. The directory is part of the key, so two folders never
// share a series. "/Photos/Trip 2009/IMG_0012.JPG" -> "gmi/pirt/sotohp/".
QString seriesKey(const QString& path);

// The series stepped over during one search; ordered by code unit.
class TFastStepManager {
public:
    // Forgets every series; done when a search starts.
    void clear() { keys_.clear(); }
    // Remembers the series of entry's file.
    void stepOver(const TMatrix& entry);
    bool contains(const QString& key) const { return keys_.count(key) != 0; }
    bool empty() const { return keys_.empty(); }

    // When entry's series was stepped over: removes from matches (the rest
    // keeps its order) every match whose file belongs to that series, and
    // records each such pair with store.addNotMatches. Other matches stay.
    // Returns the number removed. Store failures are raised; the matches
    // removed up to then stay removed.
    int filterGroup(TMatrix& entry, TMResList& matches, Datastore::Store& store) const;

private:
    std::set<QString> keys_;
};
