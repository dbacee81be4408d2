// SPDX-License-Identifier: GPL-3.0-or-later
// Batch execution with the id provider: one transaction for the whole set,
// ids in push order, rolled back as a whole when one execution fails.
#include "cache/IdProvider.h"
#include "cache/SQLite.h"

#include "test_support.h"

#include <vector>

namespace {

class Batch : public ::testing::Test {
protected:
    Batch() : db_(folder_.file(QStringLiteral("batch.db"))) {
        db_.exec("CREATE TABLE log (seq INTEGER PRIMARY KEY AUTOINCREMENT, a INTEGER, b INTEGER)");
        db_.exec("CREATE TABLE once (v INTEGER UNIQUE)");
    }

    std::vector<std::pair<std::int64_t, std::int64_t>> logged() {
        std::vector<std::pair<std::int64_t, std::int64_t>> rows;
        SQLite::Stmt select(db_, "SELECT a, b FROM log ORDER BY seq");
        while (select.step()) {
            rows.emplace_back(select.column(0).asInt64(), select.column(1).asInt64());
        }
        return rows;
    }

    TempFolder folder_;
    SQLite::DB db_;
};

TEST_F(Batch, IdsAreBoundInPushOrderToTheirParameterAndRepeatsCount) {
    IDProvider ids(2);
    for (std::int64_t id : {5LL, 3LL, 5LL, 9'000'000'000LL}) {
        ids.push(id);
    }
    SQLite::Stmt insert(db_, "INSERT INTO log (a, b) VALUES (?, ?)");
    insert.bind(1, std::int64_t{77}); // bound once, kept for every execution
    insert.executeAll(ids);

    using Row = std::pair<std::int64_t, std::int64_t>;
    EXPECT_EQ(logged(), (std::vector<Row>{{77, 5}, {77, 3}, {77, 5}, {77, 9'000'000'000}}));
    EXPECT_FALSE(ids.hasNext()); // spent
    EXPECT_FALSE(insert.prepared());
    EXPECT_NE(sqlite3_get_autocommit(db_.handle()), 0);
}

TEST_F(Batch, AnEmptyProviderCommitsAnEmptyTransaction) {
    IDProvider ids(1);
    SQLite::Stmt insert(db_, "INSERT INTO once (v) VALUES (?)");
    insert.executeAll(ids);
    EXPECT_EQ(queryInt(db_, "SELECT count(*) FROM once"), 0);
    EXPECT_FALSE(insert.prepared());
    EXPECT_NE(sqlite3_get_autocommit(db_.handle()), 0);
}

TEST_F(Batch, OneFailingExecutionRollsTheWholeBatchBack) {
    IDProvider ids(1);
    for (std::int64_t id : {1LL, 2LL, 1LL, 3LL}) {
        ids.push(id);
    }
    SQLite::Stmt insert(db_, "INSERT INTO once (v) VALUES (?)");
    const auto [code, message] = sqliteFailure([&] { insert.executeAll(ids); });
    EXPECT_EQ(code, SQLITE_CONSTRAINT);
    EXPECT_EQ(message, QStringLiteral("UNIQUE constraint failed: once.v (Code: 19)"));
    EXPECT_EQ(queryInt(db_, "SELECT count(*) FROM once"), 0);
    EXPECT_NE(sqlite3_get_autocommit(db_.handle()), 0);
    EXPECT_EQ(ids.size(), 1u); // stopped at the failing id's successor
}

// Deferred foreign keys are checked at COMMIT; a refused COMMIT leaves the
// transaction open and the batch is then rolled back as a whole.
TEST_F(Batch, ABatchRefusedAtCommitIsRolledBack) {
    db_.exec("PRAGMA foreign_keys = ON");
    db_.exec("CREATE TABLE parent (id INTEGER PRIMARY KEY)");
    db_.exec("CREATE TABLE child (pid INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY "
             "DEFERRED)");
    db_.exec("INSERT INTO parent VALUES (1)");
    IDProvider ids(1);
    ids.push(1);
    ids.push(2); // no such parent
    SQLite::Stmt insert(db_, "INSERT INTO child (pid) VALUES (?)");
    const auto [code, message] = sqliteFailure([&] { insert.executeAll(ids); });
    EXPECT_EQ(code, SQLITE_CONSTRAINT);
    EXPECT_EQ(message, QStringLiteral("FOREIGN KEY constraint failed (Code: 19)"));
    EXPECT_EQ(queryInt(db_, "SELECT count(*) FROM child"), 0);
    EXPECT_NE(sqlite3_get_autocommit(db_.handle()), 0);
}

} // namespace
