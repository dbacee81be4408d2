// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileCommands.h"

#include "gfl/LoaderManager.h"

#include <dorvane/codec.h>
#include <dorvane/core.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Cli {

namespace {

// A loader result: code 0 means matrix holds a signature; with any other code the matrix is not
// read, only the code is reported.
struct Loaded {
    std::int32_t code = 0;
    MatrixData matrix{};
};

// The way a search computes a signature: pictures on a loader thread under
// the time-out, videos through the media loader program.
Loaded load(GFL::LoaderManager& loader, const QString& file) {
    Loaded loaded;
    loaded.code = loader.signatureOf(QFile::encodeName(file), loaded.matrix);
    return loaded;
}

// The library's text for a loader code, used both in the JSON lines and in the Failure messages.
QString codeText(std::int32_t code) {
    return QString::fromUtf8(gflGetErrorString(code));
}

// The three planes of 25 cells each, plane0 first, which makes the 75 values of a line.
QJsonArray cells(const MatrixData& matrix) {
    QJsonArray values;
    for (const auto* plane : {matrix.plane0, matrix.plane1, matrix.plane2}) {
        for (int cell = 0; cell < 25; ++cell) {
            values.append(plane[cell]);
        }
    }
    return values;
}

} // namespace

int signatureCommand(const QStringList& files, std::FILE* out) {
    int status = 0;
    // One loader serves every file in turn.
    GFL::LoaderManager loader;
    for (const QString& file : files) {
        const Loaded loaded = load(loader, file);
        QJsonObject line{{QStringLiteral("file"), file},
                         {QStringLiteral("code"), loaded.code},
                         {QStringLiteral("text"), codeText(loaded.code)}};
        if (loaded.code == 0) {
            line.insert(QStringLiteral("aspect"), static_cast<double>(loaded.matrix.aspect));
            line.insert(QStringLiteral("movie"), loaded.matrix.movie);
            line.insert(QStringLiteral("cells"), cells(loaded.matrix));
        } else {
            // A failing file does not stop the run: its line still carries file, code and text,
            // and the remaining files are still loaded.
            status = 1;
        }
        const QByteArray json = QJsonDocument(line).toJson(QJsonDocument::Compact);
        std::fprintf(out, "%s\n", json.constData());
    }
    // Lines are not flushed one by one; the stream is flushed once after the last file.
    std::fflush(out);
    return status;
}

int compareCommand(const CompareOptions& options, std::FILE* out) {
    GFL::LoaderManager loader;
    const Loaded first = load(loader, options.first);
    // The second file is not loaded when the first one fails.
    if (first.code != 0) {
        throw Failure(
            QStringLiteral("%1: %2").arg(options.first, codeText(first.code)).toStdString());
    }
    const Loaded second = load(loader, options.second);
    if (second.code != 0) {
        throw Failure(
            QStringLiteral("%1: %2").arg(options.second, codeText(second.code)).toStdString());
    }
    // The threshold option is handed on as the comparison's unsigned limit, and the result is
    // printed as it comes back.
    const std::int32_t difference = coreMatrixCompare(
        &first.matrix, &second.matrix, static_cast<std::uint32_t>(options.threshold));
    std::fprintf(out, "%d\n", difference);
    std::fflush(out);
    return 0;
}

} // namespace Cli
