// SPDX-License-Identifier: GPL-3.0-or-later
// An ordered set of strings compared exactly (case-sensitive, by UTF-16 code
// unit), such as the folder set of the main window: adding a list tells which
// of its strings were new. Not thread-safe; one owner uses it.
#pragma once

#include "defines/core_allocator.h"

#include <QString>

#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

template <class Object>
class TUniqueList {
public:
    using Entry = std::pair<QString, Object>; // a string and its attached object
    using Entries = std::vector<Entry, core_allocator<Entry>>;

    // Adds the strings of entries that are not yet present, in the given order,
    // and returns them with their objects; returns nothing when none was new.
    // A string listed twice counts once, with its first object.
    std::optional<Entries> addNew(const Entries& entries) {
        Entries added;
        for (const Entry& entry : entries) {
            if (strings_.insert(entry.first).second) {
                added.push_back(entry);
            }
        }
        if (added.empty()) {
            return std::nullopt;
        }
        return added;
    }

    // Removes the string; true when it was present.
    bool remove(const QString& string) { return strings_.erase(string) != 0; }

    void clear() noexcept { strings_.clear(); }
    bool contains(const QString& string) const { return strings_.count(string) != 0; }
    std::size_t size() const noexcept { return strings_.size(); }

    // The strings in code-unit order.
    auto begin() const { return strings_.begin(); }
    auto end() const { return strings_.end(); }

private:
    std::set<QString, std::less<QString>, core_allocator<QString>> strings_;
};
