// SPDX-License-Identifier: GPL-3.0-or-later
// Signatures and lists for the engine tests: hand-made planes with known
// differences, and real signatures of pictures made from the committed
// photographs, multiplied by random changes.
#pragma once

#include "search/DirComparator.h"
#include "search/MatrixList.h"

#include <dorvane/core.h>

#include <QString>

#include <cstdint>
#include <memory>
#include <ostream>
#include <random>
#include <vector>

// Readable failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace compare_test {

// Every cell of the three planes set to (a, b, c); aspect 1.
MatrixData uniform(std::uint8_t a, std::uint8_t b, std::uint8_t c, float aspect = 1.0f);

// One search entry, valid.
struct Item {
    QString path;
    MatrixData matrix{};
    std::uint16_t movie = 0;
    std::int64_t modified = 0;
};

// A finished list of items, keyed by comparator (sorted as a search sorts it).
std::unique_ptr<MatrixList> finishedList(DirComparator::Base& comparator,
                                         const std::vector<Item>& items);

// Signatures of pictures made with libvips from the photographs in tests/data:
// crops, sizes, JPEG qualities, colour shifts and mirror images.
std::vector<MatrixData> photoSignatures();

// count signatures derived from `bases`: copies, slight noise, larger shifts
// and noise, a share of videos' flags and changed aspects.
struct Derived {
    MatrixData matrix{};
    std::uint16_t movie = 0;
};
std::vector<Derived> derive(const std::vector<MatrixData>& bases, std::size_t count,
                            std::mt19937& random);

} // namespace compare_test
