// SPDX-License-Identifier: GPL-3.0-or-later
#include "cache/IdProvider.h"

// Callers must check hasNext() first; front() of an empty deque is undefined.
void IDProvider::bindNext(SQLite::Stmt& statement) {
    statement.bind(parameter_, ids_.front());
    ids_.pop_front();
}
