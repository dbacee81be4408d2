// SPDX-License-Identifier: GPL-3.0-or-later
// Row ids for batch statements: collect ids with push, bind any fixed
// parameters of the statement, then run it once per id, all in one
// transaction, with Stmt::executeAll(provider). Each execution consumes one id
// (first pushed, first bound), so a provider is spent after one batch.
#pragma once

#include "cache/SQLite.h"
#include "defines/core_allocator.h"

#include <cstddef>
#include <cstdint>
#include <deque>

class IDProvider : public SQLite::DataItr {
public:
    // parameter: the 1-based statement parameter that receives each id (2
    // where parameter 1 is bound once beforehand, 1 for plain deletions).
    explicit IDProvider(std::int32_t parameter) : parameter_(parameter) {}

    // Appends an id; the same id pushed twice is bound twice.
    void push(std::int64_t id) { ids_.push_back(id); }
    // Ids still to be bound.
    std::size_t size() const noexcept { return ids_.size(); }
    std::int32_t parameter() const noexcept { return parameter_; }

    bool hasNext() override { return !ids_.empty(); }
    // Binds the front id as a 64-bit integer and drops it.
    void bindNext(SQLite::Stmt& statement) override;

private:
    std::deque<std::int64_t, core_allocator<std::int64_t>> ids_;
    std::int32_t parameter_;
};
