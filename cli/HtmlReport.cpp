// SPDX-License-Identifier: GPL-3.0-or-later
#include "HtmlReport.h"

#include "defines/FileTime.h"
#include "review/FileFacts.h"

#include <dorvane/codec.h>

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <atomic>
#include <deque>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace Cli {

// One side of a pair as the page shows it.
struct Side {
    // Filled first from the file's attributes by readAttributes, then from the file information
    // the thumbnail loader returns; when loading fails only the attributes are there.
    Reviewing::FileFacts facts;
    QByteArray image;     // a data: URI, empty when the file could not be shown
    // Given after the thumbnails are made, counting up from 1 over the whole page, so a file
    // dropped from the recent ones and met again gets a new id and a new rule.
    std::int64_t id = 0;  // names its picture's style rule, "p<id>"
    // Set by group() when it writes the rule; a side without an image never sets it.
    bool written = false; // the rule is in the page already
};

namespace {

using Reviewing::FactColour;
using Reviewing::FileFacts;

// Deleter for the unique_ptr in thumbnailOf, so the bitmap is freed on every return path after the
// load.
struct BitmapFree {
    void operator()(GflBitmap* bitmap) const noexcept { gflFreeBitmap(bitmap); }
};

// toHtmlEscaped replaces &, <, > and " with entities, so a name such as a<b>.jpg shows as text;
// the result is UTF-8, as the page's charset declares.
QByteArray escaped(const QString& text) {
    return text.toHtmlEscaped().toUtf8();
}

// The file's name as a link target: every byte that is not plainly safe in a
// URL is percent-encoded, so names with '#', '?' or bytes that are not UTF-8
// still open the right file.
QByteArray fileUrl(const QByteArray& fileName) {
    return "file://" + fileName.toPercentEncoding("/");
}

int jpegFormat() {
    // The static's initialiser runs exactly once, even when several workers of prepare() call this
    // at the same time; -1 when the library knows no jpeg format.
    static const int index = [] {
        GflFormatInformation information{};
        return gflGetFormatInformationByNameDV("jpeg", &information) == GFL_NO_ERROR
                   ? information.index
                   : -1;
    }();
    return index;
}

// The thumbnail as a JPEG data URI, and the facts the core library reports
// while making it; empty when the library cannot read the file.
QByteArray thumbnailOf(const QByteArray& fileName, const QString& target, FileFacts& facts) {
    // The library's default thumbnail parameters, with only the alpha channel skipped, since JPEG
    // stores none.
    GflLoadParams load;
    gflGetDefaultThumbnailParams(&load);
    load.flags |= GFL_LOAD_SKIP_ALPHA;
    GflFileInformation information{};
    GflBitmap* raw = nullptr;
    // The thumbnail fits a ThumbnailBox square, the 160px box the page's style gives each picture.
    const int32_t code = gflLoadThumbnailDV(fileName.constData(), HtmlReport::ThumbnailBox,
                                            HtmlReport::ThumbnailBox, &raw, &load, &information);
    const std::unique_ptr<GflBitmap, BitmapFree> bitmap(raw);
    if (code != GFL_NO_ERROR || !bitmap) {
        return {};
    }
    // The facts are taken before the information is freed, and they stay in the caller's facts
    // even when a later step returns no image.
    Reviewing::takeInformation(information, facts);
    gflFreeFileInformation(&information);
    if (jpegFormat() < 0) {
        return {};
    }
    GflSaveParams save;
    gflGetDefaultSaveParams(&save);
    save.formatIndex = jpegFormat();
    save.quality = 75;
    // The library saves to a file, so the thumbnail goes through the worker's own scratch file and
    // is read back; each worker has its own target, so concurrent workers never share one.
    if (gflSaveBitmapDV(QFile::encodeName(target).constData(), bitmap.get(), &save) !=
        GFL_NO_ERROR) {
        return {};
    }
    QFile file(target);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Base64 makes the bytes a third larger: a 6000-byte JPEG becomes 8000 characters after the
    // prefix.
    return "data:image/jpeg;base64," + file.readAll().toBase64();
}

// target: where the core library may write the thumbnail meanwhile.
Side sideOf(const TMatrix& entry, const QString& target) {
    Side side;
    side.facts.path = entry.path();
    // Attributes come before the thumbnail, so a file the library cannot decode still shows its
    // size and date, with an empty image.
    Reviewing::readAttributes(side.facts.path, side.facts);
    side.image = thumbnailOf(entry.fileName, target, side.facts);
    return side;
}

// The classes are those the page's style colours: Equal red, Larger green, Normal none.
const char* classOf(FactColour colour) {
    switch (colour) {
    case FactColour::Equal:
        return " class=\"equal\"";
    case FactColour::Larger:
        return " class=\"more\"";
    case FactColour::Normal:
        break;
    }
    return "";
}

QByteArray dateText(std::int64_t fileTime) {
    // Zero means the time is unknown; any other file time becomes Unix milliseconds and is shown
    // in local time to the minute.
    if (fileTime == 0) {
        return "?";
    }
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(unixMsOfFileTime(fileTime));
    return time.toString(QStringLiteral("yyyy-MM-dd HH:mm")).toUtf8();
}

// A figure: the thumbnail, the difference (matches only), the name and the
// facts, coloured against the other side when colours are given.
QByteArray figure(const TMatrix& entry, const Side& side, const Reviewing::FactColours* colours,
                  bool candidate, int difference) {
    // Without colours, as for the group's first file, every fact is printed without a class.
    const auto colourOf = [&](const Reviewing::SideColours& pair) {
        if (colours == nullptr) {
            return "";
        }
        return classOf(candidate ? pair.candidate : pair.first);
    };
    const FileFacts& facts = side.facts;
    // Decoded for display only; the links use the raw bytes, so a name that is not UTF-8 shows
    // replacement characters but still opens the file.
    const QString name = QString::fromUtf8(entry.fileName);
    QByteArray out = candidate ? "<figure>" : "<figure class=\"first\">";
    out += "<a href=\"" + fileUrl(entry.fileName) + "\">";
    if (side.image.isEmpty()) {
        out += "<span class=\"none\">no picture</span>";
    } else {
        // The picture is a style rule of its own, written once for every
        // group that shows the file, and drawn only when scrolled to.
        out += "<span class=\"picture p" + QByteArray::number(side.id) + "\"></span>";
    }
    out += "</a><figcaption>";
    if (candidate) {
        out += "difference <b class=\"difference\">" + QByteArray::number(difference) + "</b><br>";
    }
    out += "<a href=\"" + fileUrl(entry.fileName) + "\">" + escaped(name) + "</a><br>";
    // The C locale prints sizes the same on every machine, e.g. 1536 bytes as 1.50 KiB.
    out += QByteArray("<span") + colourOf(colours ? colours->fileSize : Reviewing::SideColours{}) +
           ">" + QLocale::c().formattedDataSize(static_cast<qint64>(facts.fileSize)).toUtf8() +
           "</span> · ";
    out += QByteArray("<span") +
           colourOf(colours ? colours->dimensions : Reviewing::SideColours{}) + ">" +
           (facts.width > 0
                ? QByteArray::number(facts.width) + " × " + QByteArray::number(facts.height)
                : QByteArray("?")) +
           "</span> · ";
    out += QByteArray("<span") + colourOf(colours ? colours->type : Reviewing::SideColours{}) +
           ">" + escaped(facts.typeText.isEmpty() ? QStringLiteral("?") : facts.typeText) +
           "</span> · ";
    out += QByteArray("<span") + colourOf(colours ? colours->modified : Reviewing::SideColours{}) +
           ">" + dateText(facts.modified) + "</span>";
    out += "</figcaption></figure>";
    return out;
}

} // namespace

HtmlReport::HtmlReport(std::function<void(const QByteArray&)> put)
    : put_(std::move(put)), sides_(std::make_unique<Sides>()) {}

// Written once before any group; the class names are those figure() and classOf() produce.
void HtmlReport::begin() {
    put_(QByteArrayLiteral(
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width\">\n"
        "<title>Dorvane: similar files</title>\n<style>\n"
        "body{font-family:sans-serif;margin:1em 2em;color:#111;background:#fff}\n"
        "section{border-top:1px solid #bbb;padding:.6em 0;content-visibility:auto;"
        "contain-intrinsic-size:auto 16em}\n"
        "section h2{font-size:1em;margin:0 0 .4em}\n"
        ".files{display:flex;flex-wrap:wrap;gap:1em}\n"
        "figure{margin:0;width:13em}\n"
        "figure .picture,figure .none{display:flex;align-items:center;justify-content:center;"
        "width:160px;height:160px;background-color:#eee;background-position:center;"
        "background-size:contain;background-repeat:no-repeat;color:#666}\n"
        "figure.first .picture,figure.first .none{outline:3px solid #335}\n"
        "figcaption{font-size:.8em;overflow-wrap:anywhere;margin-top:.3em}\n"
        ".difference{font-size:1.3em}\n"
        ".more{color:#060;font-weight:bold}\n.equal{color:#b00}\n"
        "a{color:#0645ad}\n"
        "@media (prefers-color-scheme:dark){body{color:#eee;background:#181818}"
        "figure .picture,figure .none{background-color:#333;color:#aaa}.more{color:#6d6}"
        ".equal{color:#f77}a{color:#8ab4f8}figure.first .picture,figure.first "
        ".none{outline-color:#9ab}}\n"
        "</style>\n</head>\n<body>\n<h1>Similar files</h1>\n"
        "<p>Each group shows a file (framed) and the files similar to it with their "
        "difference (0: equal). Facts of a match in <span class=\"more\">green</span> are "
        "larger or newer than the framed file's, in <span class=\"equal\">red</span> the "
        "same. Nothing here deletes a file: the links only open them.</p>\n"));
}

// byName and age hold the same names: each name is pushed to age when inserted, and removed from
// both together.
struct HtmlReport::Sides {
    QHash<QByteArray, Side> byName;
    std::deque<QByteArray> age; // oldest first, for the bound
    std::int64_t lastId = 0;
};

// Defined here, where Sides is complete, because unique_ptr needs the full type to delete it.
HtmlReport::~HtmlReport() = default;

// Dereferences the lookup without checking, so the file must have been prepared; group() prepares
// every file it shows first.
const Side& HtmlReport::sideOf(const TMatrix& entry) const {
    return sides_->byName.find(entry.fileName).value();
}

void HtmlReport::prepare(const std::vector<const TMatrix*>& files) {
    // A file is met again in the group it leads after being a match: its
    // side is made once while it is among the recent ones.
    std::vector<const TMatrix*> missing;
    for (const TMatrix* file : files) {
        // A name is missing when it is neither kept nor listed already, so a group showing the
        // same file twice makes it once.
        if (!sides_->byName.contains(file->fileName) &&
            std::find_if(missing.begin(), missing.end(), [file](const TMatrix* other) {
                return other->fileName == file->fileName;
            }) == missing.end()) {
            missing.push_back(file);
        }
    }
    // Decoding dominates; the group's pictures are made side by side.
    std::vector<Side> made(missing.size());
    std::atomic<std::size_t> next{0};
    const auto work = [&](unsigned worker) {
        const QString target = scratch_.filePath(QStringLiteral("thumbnail-%1.jpg").arg(worker));
        // next++ on the atomic hands out each index once; a worker stops when the counter passes
        // the end.
        for (std::size_t index = next++; index < missing.size(); index = next++) {
            made[index] = Cli::sideOf(*missing[index], target);
        }
    };
    // One worker per missing file, up to the hardware's count and at least one: 3 files on 8 cores
    // give 3 workers, the calling thread being worker 0; with none missing, work(0) returns at
    // once.
    const unsigned workers = static_cast<unsigned>(
        std::min<std::size_t>(missing.size(), std::max(1U, std::thread::hardware_concurrency())));
    {
        // The jthreads join when this block ends, so every side is made before the loop below
        // reads made.
        std::vector<std::jthread> threads;
        for (unsigned worker = 1; worker < workers; ++worker) {
            threads.emplace_back(work, worker);
        }
        work(0);
    }
    // Ids and insertion follow the group's order, not which thread finished first, so ids do not
    // depend on thread timing.
    for (std::size_t index = 0; index < missing.size(); ++index) {
        made[index].id = ++sides_->lastId;
        sides_->byName.insert(missing[index]->fileName, std::move(made[index]));
        sides_->age.push_back(missing[index]->fileName);
    }
    // Bounded, so a search of millions of files keeps a few megabytes, and
    // never below this group's files.
    while (sides_->age.size() > RecentSides + files.size()) {
        sides_->byName.remove(sides_->age.front());
        sides_->age.pop_front();
    }
}

// The style rules are put before the section that uses them.
void HtmlReport::group(std::int64_t number, const TMatrix& entry, const TMResList& matches) {
    std::vector<const TMatrix*> files{&entry};
    for (const TMRes& match : matches) {
        files.push_back(match.other);
    }
    prepare(files);
    QByteArray pictures;
    for (const TMatrix* file : files) {
        Side& side = sides_->byName.find(file->fileName).value();
        // A kept side's picture rule is written the first time it is shown; later groups reuse its
        // class p<id>.
        if (!side.written && !side.image.isEmpty()) {
            side.written = true;
            pictures +=
                ".p" + QByteArray::number(side.id) + "{background-image:url(" + side.image + ")}\n";
        }
    }
    // No style element when every picture was written already.
    if (!pictures.isEmpty()) {
        put_("<style>\n" + pictures + "</style>\n");
    }
    const Side& first = sideOf(entry);
    // The id g<number> lets a link point at one group; one match reads "match", any other count, 0
    // included, "matches".
    QByteArray out = "<section id=\"g" + QByteArray::number(number) + "\"><h2>Group " +
                     QByteArray::number(number) + " · " + QByteArray::number(matches.size()) +
                     (matches.size() == 1 ? " match" : " matches") + "</h2><div class=\"files\">";
    out += figure(entry, first, nullptr, false, 0);
    for (const TMRes& match : matches) {
        const Side& side = sideOf(*match.other);
        // Each match is coloured against the group's first file.
        const Reviewing::FactColours colours = Reviewing::compareFacts(first.facts, side.facts);
        out += figure(*match.other, side, &colours, true, match.difference);
    }
    out += "</div></section>\n";
    put_(out);
}

void HtmlReport::finish(const Report& report) {
    const SearchStatistics& s = report.statistics;
    // groups and pairs are the counts GroupWriter fills in from what was written.
    put_("<footer><p>" + QByteArray::number(report.groups) + " groups, " +
         QByteArray::number(report.pairs) + " pairs; " + QByteArray::number(s.filesAnalysed) +
         " files analysed" + (s.aborted ? QByteArray("; the search was aborted") : QByteArray()) +
         ".</p></footer>\n</body>\n</html>\n");
}

void HtmlReport::abandon() {
    // No footer or statistics: a note and the closing tags, so the groups already written display
    // as a complete page.
    put_("<p>The search ended early; the groups above are those found so far.</p>\n"
         "</body>\n</html>\n");
}

} // namespace Cli
