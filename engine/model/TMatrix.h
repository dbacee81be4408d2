// SPDX-License-Identifier: GPL-3.0-or-later
// One file's entry in a search: where the file is, what it was when the entry
// was made, its row in the cache and its signature. The signature list, the
// filling threads and the comparison engine all work on these.
#pragma once

#include "defines/core_allocatable.h"
#include "model/PathBytes.h"

#include <dorvane/core.h>

#include <QByteArray>
#include <QString>

#include <cstdint>

// Entries the filling threads make one by one live on the core library's heap
// (std::make_unique<TMatrix>() allocates there; a failure raises
// core_bad_alloc); the signature list keeps copies by value.
struct TMatrix : core_allocatable {
    // Declared so that TMatrix{} value-initialises through it rather than
    // aggregate-initialising the base, whose constructor is protected.
    TMatrix() = default;

    std::uint32_t dirKey = 0;  // directory key written by the search mode
    std::uint8_t valid = 0;    // 1 while the entry holds a usable signature
    QByteArray fileName;       // full path, the system's bytes (UTF-8 as a rule)
    std::int64_t cacheId = 0;  // row id in the cache's table m; 0 until known
    std::int64_t size = 0;     // bytes, when the entry was made
    std::int64_t modified = 0; // last write, file time (100 ns since 1601-01-01 UTC)
    std::uint16_t movie = 0;   // the signature's movie word: 1 for a video
    MatrixData matrix{};

    // The path as the program keeps it; bytes that are not UTF-8 survive
    // the way there and back (PathBytes.h).
    QString path() const { return PathBytes::decode(fileName); }
    void setPath(const QString& path) { fileName = PathBytes::encode(path); }
};
