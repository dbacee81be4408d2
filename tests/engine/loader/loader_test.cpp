// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures through the pool of loader threads: results, failures and what
// they report, time-outs, and how loaders are reused and replaced.
#include "loader_support.h"

#include "gfl/Loader.h"

#include <memory>

namespace {

TEST(VideoNames, OnlyTheLastExtensionOfTheNameCounts) {
    const struct {
        const char* name;
        bool video;
    } cases[] = {
        {"/p/clip.avi", true},      {"/p/clip.divx", true},        {"/p/clip.xvid", true},
        {"/p/clip.mpg", true},      {"/p/clip.mpe", true},         {"/p/clip.mpeg", true},
        {"/p/clip.m2v", true},      {"/p/clip.mp4", true},         {"/p/clip.wmv", true},
        {"/p/clip.asf", true},      {"/p/clip.mov", true},         {"/p/clip.ogm", true},
        {"/p/clip.ogv", true},      {"/p/clip.ogg", true},         {"/p/clip.mkv", true},
        {"/p/clip.flv", true},      {"/p/clip.MKV", true},         {"/p/clip.Mp4", true},
        {"/p/a.b.mkv", true},       {"/p/archive.mkv.bak", false}, {"/p/clip.jpg", false},
        {"/p/clip.mkv2", false},    {"/p/clip.mk", false},         {"/p/mkv", false},
        {"/p/.avi", false},         {"/p/clip.", false},           {"/p.mkv/clip", false},
        {"/p.mkv/clip.png", false}, {"clip.webm", false},          {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GFL::isVideoFile(QByteArray(c.name)), c.video);
    }
}

using PictureLoad = LoaderFixture;

TEST_F(PictureLoad, GivesTheCoreLibrarysSignature) {
    const QString jpeg = path("photo.jpg");
    const QString png = path("drawing.PNG");
    ASSERT_TRUE(writePicture(jpeg, 1));
    ASSERT_TRUE(writePicture(png, 2, "png"));
    for (const QString& file : {jpeg, png}) {
        SCOPED_TRACE(file.toStdString());
        TMatrix entry = entryOf(file);
        entry.movie = 3;
        EXPECT_TRUE(load(entry));
        EXPECT_EQ(entry.valid, 1);
        EXPECT_EQ(entry.movie, 0);
        EXPECT_TRUE(sameRecord(entry.matrix, referenceOf(file)));
    }
    EXPECT_EQ(logLines(), QStringList());
    EXPECT_EQ(brokenFiles(), QStringList());
    // One loader served both, one after the other, and waits for more.
    EXPECT_EQ(manager.loadersCreated(), 1u);
    EXPECT_EQ(manager.idleLoaders(), 1u);
    manager.releaseIdle();
    EXPECT_EQ(manager.idleLoaders(), 0u);
}

TEST_F(PictureLoad, FailuresAreLoggedAndBrokenFilesReported) {
    QByteArray noise(4096, '\0');
    for (int i = 0; i < noise.size(); ++i) {
        noise[i] = static_cast<char>((i * 7919 + 13) % 251);
    }
    ASSERT_TRUE(writeBytes(path("noise.jpg"), noise));
    ASSERT_TRUE(writeBytes(path("empty.jpg"), QByteArray()));
    // A video file under a name that is not a video's: a picture to the
    // loader threads, never handed to the media loader.
    ASSERT_FALSE(sampleVideo().isEmpty());
    ASSERT_TRUE(QFile::copy(sampleVideo(), path("archive.mkv.bak")));
    const struct {
        const char* name;
        bool broken; // the code says the content is at fault
    } cases[] = {
        {"noise.jpg", true},
        {"empty.jpg", true},
        {"archive.mkv.bak", true},
        {"missing.jpg", false}, // cannot be opened: code 1
    };
    // A media loader that is not there: had a file gone to it, it would fail
    // with code 1 and no loader thread would have been made for it.
    manager.setMediaLoaderProgram(path("no-such-media-loader"));
    std::uint64_t created = manager.loadersCreated();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        receiver.clear();
        const QString file = path(c.name);
        MatrixData expected{};
        const int code = coreMatrixLoad(QFile::encodeName(file).constData(), &expected);
        ASSERT_NE(code, 0);

        TMatrix entry = entryOf(file);
        EXPECT_FALSE(load(entry));
        EXPECT_EQ(entry.valid, 0);
        EXPECT_TRUE(sameRecord(entry.matrix, markedRecord()));
        EXPECT_EQ(logLines(), QStringList({QStringLiteral("Loader failed to load due to error!"),
                                           analyseFailed(file, code)}));
        EXPECT_EQ(brokenFiles(), c.broken ? QStringList{file} : QStringList());
        // A loader that failed a job is replaced.
        EXPECT_EQ(manager.loadersCreated(), ++created);
        EXPECT_EQ(manager.idleLoaders(), 0u);
    }
}

TEST_F(PictureLoad, LoaderIsReplacedAfterTwentyJobs) {
    const QString file = path("photo.jpg");
    ASSERT_TRUE(writePicture(file, 3));
    for (int job = 1; job <= GFL::Loader::MaxUses + 1; ++job) {
        SCOPED_TRACE(job);
        TMatrix entry = entryOf(file);
        ASSERT_TRUE(load(entry));
        // Retired at its 20th job; the 21st gets a fresh one.
        EXPECT_EQ(manager.loadersCreated(), job <= GFL::Loader::MaxUses ? 1u : 2u);
        EXPECT_EQ(manager.idleLoaders(), job == GFL::Loader::MaxUses ? 0u : 1u);
    }
}

TEST_F(PictureLoad, HangingDecoderTimesOutAndTheNextFileGetsAFreshLoader) {
    const QString slow = path("slow.jpg");
    const QString next = path("next.jpg");
    ASSERT_TRUE(writePicture(slow, 4));
    ASSERT_TRUE(writePicture(next, 5));
    GFL::LoaderManager::Timing timing;
    timing.loaderTimeOutMs = 200;
    timing.decodeDelayMs = 800;
    manager.setTiming(timing);

    TMatrix entry = entryOf(slow);
    EXPECT_FALSE(load(entry));
    EXPECT_EQ(entry.valid, 0);
    EXPECT_TRUE(sameRecord(entry.matrix, markedRecord()));
    // The late thread ended within the end wait: it was not abandoned.
    EXPECT_EQ(logLines(),
              QStringList({QStringLiteral("Loader encountered timeout!"), analyseFailed(slow, 1)}));
    EXPECT_EQ(brokenFiles(), QStringList());
    EXPECT_EQ(manager.idleLoaders(), 0u);
    EXPECT_FALSE(manager.mayStillRun());

    timing.decodeDelayMs = 0;
    manager.setTiming(timing);
    receiver.clear();
    TMatrix second = entryOf(next);
    EXPECT_TRUE(load(second));
    EXPECT_TRUE(sameRecord(second.matrix, referenceOf(next)));
    EXPECT_EQ(manager.loadersCreated(), 2u);
    EXPECT_EQ(logLines(), QStringList());
}

TEST_F(PictureLoad, AbandonedLoaderNeverTouchesTheFreedEntry) {
    const QString file = path("stuck.jpg");
    ASSERT_TRUE(writePicture(file, 6));
    GFL::LoaderManager::Timing timing;
    timing.loaderTimeOutMs = 100;
    timing.loaderEndWaitMs = 100;
    timing.decodeDelayMs = 1000;
    manager.setTiming(timing);

    auto entry = std::make_unique<TMatrix>(entryOf(file));
    EXPECT_FALSE(load(*entry));
    EXPECT_EQ(logLines(),
              QStringList({QStringLiteral("Loader encountered timeout!"),
                           QStringLiteral("Dangling thread!"), analyseFailed(file, 1)}));
    // The caller frees a failed entry at once; the abandoned thread still
    // decodes into its own record (the sanitizer build watches this).
    entry.reset();
    EXPECT_TRUE(manager.mayStillRun());
    EXPECT_TRUE(eventually([&] { return !manager.mayStillRun(); }));
    EXPECT_EQ(manager.idleLoaders(), 0u);
}

} // namespace
