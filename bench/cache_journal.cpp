// SPDX-License-Identifier: GPL-3.0-or-later
// Cost of writing signatures into a cache file with the crash-safe settings
// (write-ahead log, synchronous NORMAL) against the memory journal without
// syncing, both on the cache's own schema and each in a fresh file in a
// temporary directory.
//
//   BM_WriteSignatures/<journal>/<rows per commit>/<rows>/<layout>
//     journal 0 = MEMORY+OFF, 1 = WAL+NORMAL; 1 row per commit is a write-out
//     without a transaction, 51 one write-out in a transaction; layout 0 =
//     files of a folder written together (a search walks folder by folder),
//     1 = every write-out spread over 100 folders (the worst case).
//   BM_WriteWhileLookingUp/<journal>
//     the same writes (51 per commit, grouped) while two other connections
//     look signatures up without pause, as filling workers do; reports the
//     lookups the two readers managed meanwhile.
#include "cache/DatastoreDB.h"
#include "cache/SQLite.h"

#include <dorvane/core.h>

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

enum Journal : std::int64_t { MemoryOff = 0, WalNormal = 1 };
enum Layout : std::int64_t { Grouped = 0, Scattered = 1 };

constexpr std::int64_t folders = 100;
constexpr std::int64_t filesPerFolder = 1000;

std::unique_ptr<SQLite::DB> openCache(const QString& name, Journal journal) {
    if (journal == WalNormal) {
        return std::make_unique<Datastore::DB>(name);
    }
    auto db = std::make_unique<SQLite::DB>(name);
    db->exec("PRAGMA journal_mode = MEMORY");
    db->exec("PRAGMA synchronous = OFF");
    db->exec("PRAGMA foreign_keys = ON");
    return db;
}

// A fresh cache with one volume and its folders.
void makeCache(const QString& name, Journal journal) {
    auto db = openCache(name, journal);
    Datastore::createSchema(*db);
    SQLite::Trans transaction(*db);
    db->exec("INSERT INTO d (id, drive) VALUES (1, '1a2b3c4d|photos')");
    for (std::int64_t folder = 1; folder <= folders; ++folder) {
        db->exec("INSERT INTO f (id, did, folder) VALUES (%lld, 1, '/pictures/%lld')",
                 static_cast<long long>(folder), static_cast<long long>(folder));
    }
    transaction.commit();
}

std::int64_t folderOf(std::int64_t row, Layout layout) {
    return (layout == Grouped ? row / filesPerFolder : row) % folders + 1;
}

QString nameOf(std::int64_t row) {
    return QStringLiteral("IMG_%1.jpg").arg(row, 7, 10, QLatin1Char('0'));
}

std::int64_t sizeOf(std::int64_t row) {
    return 1'000'000 + row;
}

std::int64_t timeOf(std::int64_t row) {
    return 133'485'408'000'000'000 + row;
}

// Rows [first, first + rows), `perCommit` of them in each transaction (1: no
// transaction, every insert commits by itself).
void writeSignatures(SQLite::DB& db, std::int64_t first, std::int64_t rows, std::int64_t perCommit,
                     Layout layout) {
    std::mt19937 random(42);
    MatrixData matrix{};
    SQLite::Stmt insert(db, "INSERT OR REPLACE INTO m (fid, file, size, time, flags, data) "
                            "VALUES(?, ?, ?, ?, ?, ?)");
    std::unique_ptr<SQLite::Trans> transaction;
    for (std::int64_t row = first; row < first + rows; ++row) {
        if (perCommit > 1 && !transaction) {
            transaction = std::make_unique<SQLite::Trans>(db);
        }
        for (auto& cell : matrix.plane0) {
            cell = static_cast<std::uint8_t>(random());
        }
        insert.bind(1, folderOf(row, layout));
        insert.bind(2, nameOf(row));
        insert.bind(3, sizeOf(row));
        insert.bind(4, timeOf(row));
        insert.bind(5, std::int32_t{0});
        insert.bind(6, &matrix, sizeof matrix);
        insert.step();
        insert.reset();
        if (transaction && (row + 1 - first) % perCommit == 0) {
            transaction->commit();
            transaction.reset();
        }
    }
    if (transaction) {
        transaction->commit();
    }
}

void BM_WriteSignatures(benchmark::State& state) {
    const auto journal = static_cast<Journal>(state.range(0));
    const std::int64_t perCommit = state.range(1);
    const std::int64_t rows = state.range(2);
    const auto layout = static_cast<Layout>(state.range(3));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        const QString name = folder.filePath(QStringLiteral("Cache.db"));
        makeCache(name, journal);
        auto db = openCache(name, journal);
        state.ResumeTiming();

        writeSignatures(*db, 0, rows, perCommit, layout);
        db.reset(); // closing includes the last checkpoint of the log
    }
    state.SetLabel(journal == WalNormal ? "WAL+NORMAL" : "MEMORY+OFF");
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(rows),
                                                  benchmark::Counter::kIsIterationInvariantRate);
}

void BM_WriteWhileLookingUp(benchmark::State& state) {
    const auto journal = static_cast<Journal>(state.range(0));
    constexpr std::int64_t present = 20'000; // rows the readers find
    constexpr std::int64_t written = 20'000;
    std::int64_t lookups = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        const QString name = folder.filePath(QStringLiteral("Cache.db"));
        makeCache(name, journal);
        auto db = openCache(name, journal);
        writeSignatures(*db, 0, present, 51, Grouped);
        std::atomic<bool> stop{false};
        std::atomic<std::int64_t> found{0};
        std::vector<std::thread> readers;
        for (int reader = 0; reader < 2; ++reader) {
            readers.emplace_back([&, reader] {
                auto connection = openCache(name, journal);
                SQLite::Stmt lookup(*connection, "SELECT id, flags, data FROM m WHERE fid = ? "
                                                 "AND file = ? AND size = ? AND time = ? LIMIT 1");
                std::mt19937 random(reader);
                while (!stop.load(std::memory_order_relaxed)) {
                    const std::int64_t row = random() % present;
                    lookup.bind(1, folderOf(row, Grouped));
                    lookup.bind(2, nameOf(row));
                    lookup.bind(3, sizeOf(row));
                    lookup.bind(4, timeOf(row));
                    SQLite::Resetter resetter(lookup);
                    if (lookup.step()) {
                        found.fetch_add(1, std::memory_order_relaxed);
                    }
                }
            });
        }
        const std::int64_t before = found;
        state.ResumeTiming();

        writeSignatures(*db, present, written, 51, Grouped);

        state.PauseTiming();
        lookups += found - before;
        stop = true;
        for (std::thread& reader : readers) {
            reader.join();
        }
        state.ResumeTiming();
    }
    state.SetLabel(journal == WalNormal ? "WAL+NORMAL" : "MEMORY+OFF");
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(written),
                                                  benchmark::Counter::kIsIterationInvariantRate);
    state.counters["lookups/s"] =
        benchmark::Counter(static_cast<double>(lookups), benchmark::Counter::kIsRate);
}

// {journal, rows per commit, rows, layout}
BENCHMARK(BM_WriteSignatures)
    ->Args({MemoryOff, 1, 10'000, Grouped})
    ->Args({WalNormal, 1, 10'000, Grouped})
    ->Args({MemoryOff, 51, 100'000, Grouped})
    ->Args({WalNormal, 51, 100'000, Grouped})
    ->Args({MemoryOff, 51, 100'000, Scattered})
    ->Args({WalNormal, 51, 100'000, Scattered})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_WriteWhileLookingUp)
    ->Arg(MemoryOff)
    ->Arg(WalNormal)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    SQLite::SqliteAlloc::install();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
