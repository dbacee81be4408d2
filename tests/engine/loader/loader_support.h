// SPDX-License-Identifier: GPL-3.0-or-later
// A temporary folder with real pictures and videos, a recorded main window,
// and loads run on a worker thread while the test's main thread serves the
// messages they send.
#pragma once

#include "Threads/Threads.h"
#include "gfl/LoaderManager.h"
#include "messages/MessageChannel.h"
#include "messages/RecordingReceiver.h"
#include "runtime/test_support.h"

#include <dorvane/core.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <thread>

// Runs body on a worker while this thread dispatches events, as the program's
// main thread does during a search.
inline void onWorker(std::function<void()> body) {
    std::make_shared<FunctionThread>(
        [&body](void*) {
            body();
            return 0;
        },
        QStringLiteral("LoaderTest"))
        ->run();
}

// A picture of its own for every seed (64 x 48), written in the named format
// of the format list. False when the core library fails.
inline bool writePicture(const QString& path, int seed, const char* format = "jpeg") {
    GflBitmap* picture = gflAllockBitmap(GFL_RGB, 64, 48, 1);
    if (picture == nullptr) {
        return false;
    }
    for (int y = 0; y < picture->height; ++y) {
        for (int x = 0; x < picture->width; ++x) {
            std::uint8_t* p = picture->data + y * picture->bytesPerLine + x * 3;
            p[0] = static_cast<std::uint8_t>(x * 4 + seed * 37);
            p[1] = static_cast<std::uint8_t>(y * 5 + seed * 91);
            p[2] = static_cast<std::uint8_t>((x + y) * 2 + seed * 13);
        }
    }
    GflFormatInformation info{};
    GflSaveParams params;
    gflGetDefaultSaveParams(&params);
    bool saved = gflGetFormatInformationByNameDV(format, &info) == 0;
    if (saved) {
        params.formatIndex = info.index;
        params.quality = 90;
        saved = gflSaveBitmapDV(QFile::encodeName(path).constData(), picture, &params) == 0;
    }
    gflFreeBitmap(picture);
    return saved;
}

inline bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A shell script, made executable.
inline bool writeScript(const QString& path, const QString& body) {
    if (!writeBytes(path, ("#!/bin/sh\n" + body + "\n").toUtf8())) {
        return false;
    }
    return QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner |
                                           QFile::ExeGroup | QFile::ExeOther);
}

// A 2 s Matroska clip, made once per test program with the ffmpeg program.
inline QString sampleVideo() {
    static const std::unique_ptr<QTemporaryDir> folder = std::make_unique<QTemporaryDir>();
    static const QString clip = [] {
        const QString out = folder->filePath(QStringLiteral("sample.mkv"));
        const int status = QProcess::execute(QStringLiteral(DORVANE_FFMPEG),
                                             {"-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                                              "testsrc=duration=2:size=160x120:rate=10", out});
        return status == 0 ? out : QString();
    }();
    return clip;
}

// The signature the core library computes for the file in this process: the
// answer every route of the service must give.
inline MatrixData referenceOf(const QString& path) {
    MatrixData matrix{};
    EXPECT_EQ(coreMatrixLoad(QFile::encodeName(path).constData(), &matrix), 0)
        << path.toStdString();
    return matrix;
}

inline bool sameRecord(const MatrixData& a, const MatrixData& b) {
    return std::memcmp(&a, &b, sizeof(MatrixData)) == 0;
}

// A marker in an entry's record, to see that a failed load leaves it alone.
inline MatrixData markedRecord() {
    MatrixData marked{};
    marked.aspect = 7.5f;
    marked.plane0[3] = 42;
    marked.movie = 9;
    return marked;
}

class LoaderFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString path(const QString& name) const { return folder.filePath(name); }

    TMatrix entryOf(const QString& file) const {
        TMatrix entry;
        entry.setPath(file);
        entry.matrix = markedRecord();
        return entry;
    }

    // manager.load(entry) on a worker thread.
    bool load(TMatrix& entry) {
        bool valid = false;
        onWorker([&] { valid = manager.load(entry); });
        return valid;
    }

    // Log lines handled so far, without their time stamps.
    QStringList logLines() {
        QCoreApplication::sendPostedEvents();
        QStringList lines;
        for (const auto& record : receiver.recordsOf(msgLogLine)) {
            lines.append(record.text.mid(record.text.indexOf(QStringLiteral("] ")) + 2));
        }
        return lines;
    }

    QStringList brokenFiles() const {
        QStringList files;
        for (const auto& record : receiver.recordsOf(msgBrokenFile)) {
            files.append(record.text);
        }
        return files;
    }

    // Text 401 in English for a file and a code.
    static QString analyseFailed(const QString& file, int code) {
        return QStringLiteral("Cache: Analyse of \"%1\" failed! (Code: [%2])")
            .arg(file, QString::fromUtf8(gflGetErrorString(code)));
    }

    QTemporaryDir folder;
    RecordingReceiver receiver;
    MessageChannel::Installation installation{receiver};
    GFL::LoaderManager manager;
};
