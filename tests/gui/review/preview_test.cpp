// SPDX-License-Identifier: GPL-3.0-or-later
// Candidate previews: a real picture's thumbnail arrives from the worker, a
// broken file gets the placeholder with the file's icon, and the frame's
// name, hint, selection and click.
#include "components/IconManagement.h"
#include "review/TFrmPreview.h"
#include "review/Thumbnailer.h"

#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

const QString dataDir = QStringLiteral(DORVANE_TEST_DATA);

QPixmap redPlaceholder() {
    QPixmap pixmap(10, 10);
    pixmap.fill(Qt::red);
    return pixmap;
}

// Waits for the worker's posted result (no time is asserted).
void waitReady(const TFrmPreview& frame) {
    ASSERT_TRUE(QTest::qWaitFor([&frame]() { return frame.isReady(); }, 30000));
}

} // namespace

TEST(Thumbnail, FitsTheBoxKeepingTheShapeOfThePicture) {
    for (const char* name :
         {"photo-aqua.jpg", "photo-garden.jpg", "photo-lady-bird.jpg", "photo-yellow-flower.jpg"}) {
        SCOPED_TRACE(name);
        const QString path = dataDir + "/" + name;
        const QSize original = QImageReader(path).size(); // Qt's own reading
        ASSERT_TRUE(original.isValid());
        const ThumbnailResult result = loadThumbnail(path, QSize(60, 60));
        ASSERT_EQ(result.code, 0);
        const QSize size = result.image.size();
        EXPECT_LE(size.width(), 60);
        EXPECT_LE(size.height(), 60);
        EXPECT_EQ(qMax(size.width(), size.height()), 60);
        const double expected = double(original.width()) / original.height();
        EXPECT_NEAR(double(size.width()) / size.height(), expected, 0.05 * expected);
    }
    EXPECT_NE(loadThumbnail(dataDir + "/README.md", QSize(60, 60)).code, 0);
    EXPECT_TRUE(loadThumbnail(dataDir + "/README.md", QSize(60, 60)).image.isNull());
}

TEST(Preview, ARealPictureGetsItsThumbnailFromTheWorker) {
    QWidget strip;
    TIconManagement icons;
    auto* frame = new TFrmPreview(&strip, icons, dataDir + "/photo-garden.jpg", redPlaceholder());
    QSignalSpy ready(frame, &TFrmPreview::ready);
    waitReady(*frame);
    ASSERT_EQ(ready.count(), 1);
    EXPECT_TRUE(ready.at(0).at(0).toBool());
    EXPECT_TRUE(frame->hasThumbnail());
    EXPECT_EQ(frame->surface().size(), QSize(60, 60));
    // The photo, not the placeholder, fills the middle.
    EXPECT_NE(frame->surface().toImage().pixelColor(30, 30), QColor(Qt::red));
}

TEST(Preview, ABrokenFileShowsThePlaceholderWithTheFileIcon) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString broken = temp.path() + "/truncated-after-header.jpg";
    {
        QFile source(dataDir + "/photo-aqua.jpg");
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        QFile target(broken);
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        target.write(source.read(200));
    }
    const QString missing = temp.path() + "/gone.jpg";

    for (const QString& path : {broken, missing}) {
        SCOPED_TRACE(path.toStdString());
        QWidget strip;
        TIconManagement icons;
        auto* frame = new TFrmPreview(&strip, icons, path, redPlaceholder());
        QSignalSpy ready(frame, &TFrmPreview::ready);
        waitReady(*frame);
        ASSERT_EQ(ready.count(), 1);
        EXPECT_FALSE(ready.at(0).at(0).toBool());
        EXPECT_FALSE(frame->hasThumbnail());
        const QImage surface = frame->surface().toImage();
        EXPECT_EQ(surface.pixelColor(30, 30), QColor(Qt::red));
        EXPECT_EQ(surface.pixelColor(2, 58), QColor(Qt::red)); // stretched past the frame

        // The file's icon in the top right corner, 4 pixels in.
        const QPixmap icon = icons.pixmap(icons.GetFileIconIndex(path, false));
        if (!icon.isNull()) {
            const QImage expected(
                surface.copy(60 - icon.width() - 4, 4, icon.width(), icon.height()));
            QImage drawn(icon.size(), QImage::Format_RGB32);
            drawn.fill(Qt::red);
            {
                QPainter painter(&drawn);
                painter.drawPixmap(0, 0, icon);
            }
            EXPECT_EQ(expected.convertToFormat(QImage::Format_RGB32), drawn);
        }
    }
}

TEST(Preview, NameHintSelectionAndClick) {
    QWidget strip;
    new QWidget(&strip); // another child before the frames
    TIconManagement icons;
    const QString path = dataDir + "/photo-lady-bird.jpg";
    auto* first = new TFrmPreview(&strip, icons, path, {});
    auto* second = new TFrmPreview(&strip, icons, path, {});
    EXPECT_EQ(first->objectName(), QStringLiteral("frm1"));
    EXPECT_EQ(second->objectName(), QStringLiteral("frm2"));
    EXPECT_EQ(first->toolTip(), "!" + path);
    EXPECT_EQ(first->size(), QSize(60, 60));

    QSignalSpy clicked(first, &TFrmPreview::clicked);
    QTest::mouseClick(first, Qt::LeftButton);
    QTest::mouseDClick(first, Qt::LeftButton);
    EXPECT_GE(clicked.count(), 2);
    const int afterLeft = clicked.count();
    QTest::mouseClick(first, Qt::RightButton);
    EXPECT_EQ(clicked.count(), afterLeft); // the right button is the menu's

    waitReady(*first);
    waitReady(*second);
    strip.show();
    const QImage raised = first->grab().toImage();
    first->setSelected(true);
    EXPECT_TRUE(first->isSelected());
    const QImage sunken = first->grab().toImage();
    EXPECT_NE(raised, sunken); // edges and focus rectangle change
    first->setSelected(false);
    EXPECT_EQ(first->grab().toImage(), raised);
}

TEST(Preview, AFrameClosedWhileLoadingGoesQuietly) {
    {
        QWidget strip;
        TIconManagement icons;
        for (int i = 0; i < 8; ++i) {
            new TFrmPreview(&strip, icons, dataDir + "/photo-yellow-flower.jpg", {});
        }
        // Destroyed with the strip at once, without waiting for the loads.
    }
    // The threads end on their own and post nothing to the frames gone.
    EXPECT_TRUE(Thumbnailer::waitForAll(std::chrono::minutes(1)));
    QCoreApplication::processEvents();
}
