// SPDX-License-Identifier: GPL-3.0-or-later
// The groups of a search as one self-contained HTML page: each group's first
// file and its matches side by side as small thumbnails (JPEG, inline as data
// URIs, made through the core library's thumbnail loader), the facts of each
// file (size, dimensions, type, date; a match's larger or newer facts marked,
// equal ones too), its difference, and a link that opens the file. Nothing
// refers to the network or to another file, so the page can be mailed or
// archived. Written group by group as the search shows them; groups off
// screen are laid out only when scrolled to, so tens of thousands stay usable.
#pragma once

#include "GroupOutput.h"

#include <QByteArray>
#include <QTemporaryDir>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Cli {

struct Side; // a file as the page shows it

class HtmlReport {
public:
    // put receives every piece of the page in order.
    explicit HtmlReport(std::function<void(const QByteArray&)> put);
    ~HtmlReport();
    HtmlReport(const HtmlReport&) = delete;
    HtmlReport& operator=(const HtmlReport&) = delete;

    void begin();
    void group(std::int64_t number, const TMatrix& entry, const TMResList& matches);
    void finish(const Report& report);
    // Closes the page after a failure, the groups so far kept.
    void abandon();

    // Longest side of a thumbnail, in pixels.
    static constexpr int ThumbnailBox = 160;
    // Files whose thumbnail and facts are kept for the groups to come.
    static constexpr std::size_t RecentSides = 2048;

private:
    struct Sides;
    // Makes the thumbnails and facts of the files not met recently.
    void prepare(const std::vector<const TMatrix*>& files);
    const Side& sideOf(const TMatrix& entry) const;

    std::function<void(const QByteArray&)> put_;
    std::unique_ptr<Sides> sides_;
    QTemporaryDir scratch_; // where the core library writes each thumbnail
};

} // namespace Cli
