// SPDX-License-Identifier: GPL-3.0-or-later
#include "GroupOutput.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Cli {

namespace {

QByteArray asText(const Report& report) {
    QByteArray out;
    for (const FoundGroup& group : report.groups) {
        if (!out.isEmpty()) {
            out += '\n';
        }
        out += group.file.toUtf8() + '\n';
        for (const FoundMatch& match : group.matches) {
            out += "  " + QByteArray::number(match.difference).leftJustified(4) + ' ' +
                   match.file.toUtf8() + '\n';
        }
    }
    return out;
}

QJsonObject statisticsOf(const Report& report) {
    const SearchStatistics& s = report.statistics;
    return QJsonObject{
        {QStringLiteral("files"), s.filesFound},
        {QStringLiteral("analysed"), s.filesAnalysed},
        {QStringLiteral("decoded"), report.decoded},
        {QStringLiteral("groups"), static_cast<int>(report.groups.size())},
        {QStringLiteral("pairs"),
         [&report] {
             qsizetype pairs = 0;
             for (const FoundGroup& group : report.groups) {
                 pairs += group.matches.size();
             }
             return static_cast<qint64>(pairs);
         }()},
        {QStringLiteral("skippedByNotAMatch"), s.skippedByNotAMatch},
        {QStringLiteral("aborted"), s.aborted},
        {QStringLiteral("seconds"), report.seconds},
    };
}

QByteArray asJson(const Report& report) {
    QJsonArray groups;
    for (const FoundGroup& group : report.groups) {
        QJsonArray matches;
        for (const FoundMatch& match : group.matches) {
            matches.append(QJsonObject{{QStringLiteral("file"), match.file},
                                       {QStringLiteral("difference"), match.difference}});
        }
        groups.append(QJsonObject{{QStringLiteral("file"), group.file},
                                  {QStringLiteral("matches"), matches}});
    }
    const QJsonObject document{{QStringLiteral("groups"), groups},
                               {QStringLiteral("statistics"), statisticsOf(report)}};
    return QJsonDocument(document).toJson(QJsonDocument::Compact) + '\n';
}

// RFC 4180 quoting: names may hold commas, quotes and line breaks.
QByteArray csvField(const QString& text) {
    QByteArray bytes = text.toUtf8();
    if (bytes.contains(',') || bytes.contains('"') || bytes.contains('\n') ||
        bytes.contains('\r')) {
        bytes.replace("\"", "\"\"");
        return '"' + bytes + '"';
    }
    return bytes;
}

QByteArray asCsv(const Report& report) {
    QByteArray out = "group,file,match,difference\n";
    int number = 0;
    for (const FoundGroup& group : report.groups) {
        ++number;
        for (const FoundMatch& match : group.matches) {
            out += QByteArray::number(number) + ',' + csvField(group.file) + ',' +
                   csvField(match.file) + ',' + QByteArray::number(match.difference) + '\n';
        }
    }
    return out;
}

} // namespace

QByteArray format(const Report& report, OutputFormat as) {
    switch (as) {
    case OutputFormat::Json:
        return asJson(report);
    case OutputFormat::Csv:
        return asCsv(report);
    case OutputFormat::Text:
        break;
    }
    return asText(report);
}

} // namespace Cli
