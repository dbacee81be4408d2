// SPDX-License-Identifier: GPL-3.0-or-later
#include "GroupOutput.h"

#include "HtmlReport.h"
#include "TerminalText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

namespace Cli {

namespace {

// Every reason gets a key, zeros included, so the statistics object always has the same set of
// keys.
QJsonObject skippedOf(const SkipCounts& counts) {
    QJsonObject skipped;
    for (std::size_t reason = 0; reason < counts.size(); ++reason) {
        skipped.insert(skipReasonKey(static_cast<SkipReason>(reason)),
                       static_cast<qint64>(counts.at(reason)));
    }
    return skipped;
}

// groups and pairs come from the report, which finish fills from the writer's own counters before
// calling this.
QJsonObject statisticsOf(const Report& report) {
    const SearchStatistics& s = report.statistics;
    return QJsonObject{
        {QStringLiteral("files"), s.filesFound},
        {QStringLiteral("analysed"), s.filesAnalysed},
        {QStringLiteral("decoded"), report.decoded},
        {QStringLiteral("groups"), static_cast<qint64>(report.groups)},
        {QStringLiteral("pairs"), static_cast<qint64>(report.pairs)},
        {QStringLiteral("skippedByNotAMatch"), s.skippedByNotAMatch},
        {QStringLiteral("skipped"), skippedOf(report.skipped)},
        {QStringLiteral("aborted"), s.aborted},
        {QStringLiteral("seconds"), report.seconds},
    };
}

// One lower-case hexadecimal digit for a value from 0 to 15.
char hexDigit(unsigned value) {
    return static_cast<char>(value < 10 ? '0' + value : 'a' + value - 10);
}

} // namespace

QByteArray jsonString(QByteArrayView utf8) {
    // Through QString so that bytes which are not UTF-8 cannot make the
    // document invalid.
    const QByteArray text = QString::fromUtf8(utf8).toUtf8();
    QByteArray out;
    out.reserve(text.size() + 2);
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (byte < 0x20) {
                out += "\\u00";
                out += hexDigit(byte >> 4);
                out += hexDigit(byte & 0xf);
            } else {
                // Bytes from 0x80 up are negative as char, fail the byte < 0x20 test and pass
                // through unchanged, so multi-byte UTF-8 sequences stay whole.
                out += c;
            }
        }
    }
    out += '"';
    return out;
}

QByteArray csvField(QByteArrayView bytes) {
    // Quoting is needed only for a comma, a quote or a line break; a quoted field doubles each
    // quote, so a"b becomes "a""b".
    if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\n') &&
        !bytes.contains('\r')) {
        return bytes.toByteArray();
    }
    QByteArray quoted = bytes.toByteArray();
    quoted.replace("\"", "\"\"");
    return '"' + quoted + '"';
}

GroupWriter::GroupWriter(std::FILE* out, OutputFormat as) : out_(out), as_(as) {
    if (as_ == OutputFormat::Html) {
        // Only the HTML format has a report object; the Html branches below rely on it being set,
        // and the report writes its bytes through put.
        html_ = std::make_unique<HtmlReport>([this](const QByteArray& bytes) { put(bytes); });
    }
}

GroupWriter::~GroupWriter() = default;

// No flush here; finish and abandon flush once at the end.
void GroupWriter::put(const QByteArray& bytes) {
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), out_);
}

void GroupWriter::begin() {
    // Runs its body once, on the first group or at finish, so a search with no groups still gets
    // its header.
    if (begun_) {
        return;
    }
    begun_ = true;
    switch (as_) {
    case OutputFormat::Json:
        put("{\"groups\":[");
        break;
    case OutputFormat::Csv:
        put("group,file,match,difference\n");
        break;
    case OutputFormat::Html:
        html_->begin();
        break;
    case OutputFormat::Text:
        break;
    }
}

void GroupWriter::write(const TMatrix& entry, const TMResList& matches) {
    begin();
    ++groups_;
    pairs_ += static_cast<std::int64_t>(matches.size());
    QByteArray out;
    switch (as_) {
    case OutputFormat::Text:
        // A blank line separates text groups; the difference is padded to four characters, so 7
        // becomes "7   " and the names line up while a difference has at most four digits.
        if (groups_ > 1) {
            out += '\n';
        }
        out += terminalSafe(entry.fileName) + '\n';
        for (const TMRes& match : matches) {
            out += "  " + QByteArray::number(match.difference).leftJustified(4) + ' ' +
                   terminalSafe(match.other->fileName) + '\n';
        }
        break;
    case OutputFormat::Json: {
        // Every group after the first is preceded by a comma inside the groups array that begin
        // opened.
        if (groups_ > 1) {
            out += ',';
        }
        out += "{\"file\":" + jsonString(entry.fileName) + ",\"matches\":[";
        bool first = true;
        for (const TMRes& match : matches) {
            out += first ? "" : ",";
            first = false;
            out += "{\"difference\":" + QByteArray::number(match.difference) +
                   ",\"file\":" + jsonString(match.other->fileName) + '}';
        }
        out += "]}";
        break;
    }
    case OutputFormat::Csv: {
        // Each match gets its own row repeating the group number and the entry's file; a group
        // without matches adds no row but is still counted.
        const QByteArray number = QByteArray::number(groups_);
        const QByteArray file = csvField(entry.fileName);
        for (const TMRes& match : matches) {
            out += number + ',' + file + ',' + csvField(match.other->fileName) + ',' +
                   QByteArray::number(match.difference) + '\n';
        }
        break;
    }
    case OutputFormat::Html:
        html_->group(groups_, entry, matches);
        break;
    }
    put(out);
}

void GroupWriter::finish(Report report) {
    begin();
    // The counts in the report are replaced by the writer's own, whatever the caller put there.
    report.groups = groups_;
    report.pairs = pairs_;
    if (as_ == OutputFormat::Json) {
        // Closes the groups array and adds the statistics, completing the object that begin
        // opened.
        put("],\"statistics\":" +
            QJsonDocument(statisticsOf(report)).toJson(QJsonDocument::Compact) + "}\n");
    } else if (as_ == OutputFormat::Html) {
        html_->finish(report);
    }
    std::fflush(out_);
}

void GroupWriter::abandon() {
    // Nothing is written when begin never ran; a begun JSON document is closed without statistics.
    if (begun_ && as_ == OutputFormat::Json) {
        put("]}\n");
    } else if (begun_ && as_ == OutputFormat::Html) {
        html_->abandon();
    }
    std::fflush(out_);
}

} // namespace Cli
