// SPDX-License-Identifier: GPL-3.0-or-later
// The shared library as the program sees it: only the C interface is
// visible, and it brings the database engine along.
#include "dorvane/core.h"
#include "dorvane/core_sqlite.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>

namespace {

// Exercises the shared library strictly through its C interface, with one coreInit before the
// first test and one coreUninit after the last, so every test here shares a single started
// library. The checks are that the listed C entry points resolve in the running process, that an
// internal C++ symbol does not, that a photograph yields a signature equal to itself, and that the
// raw signature record survives a trip through an in-memory SQLite table byte for byte.
class Interface : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(coreInit(), 0); }
    static void TearDownTestSuite() { coreUninit(); }
};

TEST_F(Interface, ExportsTheCFunctionsAndHidesTheRest) {
    for (const char* name : {"coreMatrixLoad",
                             "coreMatrixLoadCancellable",
                             "coreMatrixCompare",
                             "coreMatrixMake",
                             "coreInit",
                             "coreUninit",
                             "coreGetVersion",
                             "coreAlloc",
                             "coreCalloc",
                             "coreRealloc",
                             "coreFree",
                             "gflLoadOverlayDV",
                             "gflLoadBitmapDV",
                             "gflLoadThumbnailDV",
                             "gflSaveBitmapDV",
                             "gflResizeDV",
                             "gflAutoCropDV",
                             "gflRGB2HSVDV",
                             "gflGetNumberOfFormatDV",
                             "gflGetFormatInformationByIndexDV",
                             "gflGetFormatInformationByNameDV",
                             "gflFreeBitmap",
                             "gflGetErrorString"}) {
        // RTLD_DEFAULT searches every object already loaded into the process, so null means the
        // library does not export that name; the name is streamed so a failure says which one.
        EXPECT_NE(dlsym(RTLD_DEFAULT, name), nullptr) << name;
    }
    // A C++-mangled internal name: the lookup must fail, or the library is exporting more than its
    // C interface.
    EXPECT_EQ(dlsym(RTLD_DEFAULT, "_ZN7dorvane9signature14compareLiteralERK10MatrixDataS3_j"),
              nullptr);
}

TEST_F(Interface, SignatureOfAPhotograph) {
    MatrixData m{};
    ASSERT_EQ(coreMatrixLoad(DORVANE_TEST_DATA "/photo-garden.jpg", &m), 0);
    EXPECT_EQ(m.movie, 0);
    EXPECT_GT(m.aspect, 1.0f) << "a landscape photograph";
    EXPECT_EQ(coreMatrixCompare(&m, &m, 0), 0);
}

TEST_F(Interface, SignaturesRoundTripThroughTheDatabase) {
    MatrixData m{};
    ASSERT_EQ(coreMatrixLoad(DORVANE_TEST_DATA "/photo-aqua.jpg", &m), 0);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t (m BLOB)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_stmt* insert = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?)", -1, &insert, nullptr), SQLITE_OK);
    // SQLITE_STATIC makes SQLite use the bytes without copying them, which works because m
    // outlives the step below; the blob is the struct as it sits in memory.
    sqlite3_bind_blob(insert, 1, &m, sizeof(m), SQLITE_STATIC);
    EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_finalize(insert);
    sqlite3_stmt* select = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT m FROM t", -1, &select, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(select), SQLITE_ROW);
    // Pins MatrixData at 84 bytes, so any change to its layout changes what stored signatures
    // contain and is caught here.
    ASSERT_EQ(sqlite3_column_bytes(select, 0), 84);
    EXPECT_EQ(std::memcmp(sqlite3_column_blob(select, 0), &m, sizeof(m)), 0);
    sqlite3_finalize(select);
    sqlite3_close(db);
}

} // namespace
