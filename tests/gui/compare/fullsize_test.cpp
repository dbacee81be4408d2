// SPDX-License-Identifier: GPL-3.0-or-later
// The full-size views: whole pictures loaded on workers and placed at their
// own size, the placeholder and log line for a file that cannot be loaded,
// and both views scrolled together by their bars and the wheel.
#include "compare/FullSizeViews.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <memory>

namespace {

// A picture of four flat quarters, so that colour order and orientation show
// through a lossy file: red, green / blue, white.
QImage quarters(int width, int height) {
    // Halves use integer division, and the right and bottom parts take width - width / 2, so odd
    // sizes are fully covered; for a width of 5, 2 columns go left and 3 go right.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, Qt::red);
    painter.fillRect(width / 2, 0, width - width / 2, height / 2, Qt::green);
    painter.fillRect(0, height / 2, width / 2, height - height / 2, Qt::blue);
    painter.fillRect(width / 2, height / 2, width - width / 2, height - height / 2, Qt::white);
    return image;
}

// The quarters with grain, which a camera's picture has and which makes a
// JPEG about as slow to decode as a photograph.
QImage grainy(int width, int height) {
    QImage image = quarters(width, height);
    // A fixed seed, so every run writes the same grain.
    std::uint32_t state = 12345;
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            // A linear congruential step on unsigned 32-bit values, which wraps around modulo
            // 2^32.
            state = state * 1664525u + 1013904223u;
            // The top six bits give 0..63; subtracting 32 shifts that to -32..31.
            const int grain = static_cast<int>(state >> 26) - 32;
            // Keeps each channel within 0..255; for example, 255 plus 20 stays 255 and 0 minus 30
            // stays 0.
            const auto shade = [grain](int value) { return std::clamp(value + grain, 0, 255); };
            row[x] = qRgb(shade(qRed(row[x])), shade(qGreen(row[x])), shade(qBlue(row[x])));
        }
    }
    return image;
}

// Each channel must be within 23 of the expected value, which allows for JPEG loss on flat colour.
bool near(QColor actual, QColor expected) {
    return std::abs(actual.red() - expected.red()) < 24 &&
           std::abs(actual.green() - expected.green()) < 24 &&
           std::abs(actual.blue() - expected.blue()) < 24;
}

// Two views side by side in a shown window, as the compare window has them.
class FullSizeViewsTest : public ::testing::Test {
protected:
    // The files are made once for the whole suite. wide.jpg and tall.jpg are larger than the 400
    // by 300 views, so both scroll, while small.jpg fits inside them.
    static void SetUpTestSuite() {
        folder_ = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(folder_->isValid());
        ASSERT_TRUE(quarters(3000, 2000).save(path("wide.jpg"), "JPEG", 90));
        ASSERT_TRUE(quarters(1500, 4000).save(path("tall.jpg"), "JPEG", 90));
        ASSERT_TRUE(quarters(640, 480).save(path("small.jpg"), "JPEG", 90));
        // The file holds only text, so it exists but no image can be decoded from it.
        QFile broken(path("not-a-picture.jpg"));
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
        broken.write("this file holds no picture at all");
    }

    static void TearDownTestSuite() { folder_.reset(); }

    static QString path(const QString& name) { return folder_->filePath(name); }

    // Two 400 by 300 scroll areas, at x = 0 and x = 410, inside an 820 by 320 window; the route
    // test's coordinates depend on these numbers.
    void SetUp() override {
        window_.resize(820, 320);
        for (int index = 0; index < 2; ++index) {
            scroll_[index] = new QScrollArea(&window_);
            scroll_[index]->setGeometry(410 * index, 0, 400, 300);
            scroll_[index]->setAlignment(Qt::AlignCenter);
            picture_[index] = new QLabel(scroll_[index]);
            scroll_[index]->setWidget(picture_[index]);
        }
        // An 8 by 8 magenta placeholder; the failure test finds it scaled up and checks its centre
        // pixel.
        QPixmap placeholder(8, 8);
        placeholder.fill(Qt::magenta);
        views_ = std::make_unique<FullSizeViews>(
            std::array{FullSizeViews::View{scroll_[0], picture_[0]},
                       FullSizeViews::View{scroll_[1], picture_[1]}},
            placeholder, [this](const QString& line) { logged_.append(line); });
        window_.show();
        // The window must be shown and exposed before viewport sizes and scroll ranges hold their
        // real values.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window_));
    }

    // Both views loaded with wide.jpg and tall.jpg.
    void loadWideAndTall() {
        // loadMissing returns only when loading has finished, which is why allLoaded() can be
        // asserted straight afterwards.
        views_->loadMissing({path("wide.jpg"), path("tall.jpg")}, "hint");
        ASSERT_TRUE(views_->allLoaded());
        ASSERT_EQ(picture_[0]->size(), QSize(3000, 2000));
        ASSERT_EQ(picture_[1]->size(), QSize(1500, 4000));
    }

    QScrollBar* bar(int index, Qt::Orientation axis) const {
        return axis == Qt::Horizontal ? scroll_[index]->horizontalScrollBar()
                                      : scroll_[index]->verticalScrollBar();
    }

    // One wheel step of angle over target at its centre.
    static bool wheel(QWidget* target, int angle) {
        const QPointF local(target->width() / 2.0, target->height() / 2.0);
        // The angle goes on the vertical axis; a negative angle scrolls down, and 120 is one
        // notch.
        QWheelEvent event(local, target->mapToGlobal(local), QPoint(), QPoint(0, angle),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &event);
        // Whether the target took the event.
        return event.isAccepted();
    }

    // Static, so the files made in SetUpTestSuite are shared by every test in the suite.
    static inline std::unique_ptr<QTemporaryDir> folder_;
    QWidget window_;
    std::array<QScrollArea*, 2> scroll_{};
    std::array<QLabel*, 2> picture_{};
    QStringList logged_;
    std::unique_ptr<FullSizeViews> views_;
};

TEST_F(FullSizeViewsTest, BothPicturesLoadAtTheirOwnSizeWithTheirColours) {
    EXPECT_FALSE(views_->isLoaded(0));
    EXPECT_FALSE(views_->isLoaded(1));
    loadWideAndTall();
    EXPECT_TRUE(logged_.isEmpty()) << logged_.join('\n').toStdString();
    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(picture_[index]->toolTip(), "hint");
        // Each sample is taken at the centre of one quarter, where JPEG edge blur cannot reach.
        const QImage shown = picture_[index]->pixmap().toImage();
        const int w = shown.width();
        const int h = shown.height();
        EXPECT_TRUE(near(shown.pixelColor(w / 4, h / 4), Qt::red));
        EXPECT_TRUE(near(shown.pixelColor(3 * w / 4, h / 4), Qt::green));
        EXPECT_TRUE(near(shown.pixelColor(w / 4, 3 * h / 4), Qt::blue));
        EXPECT_TRUE(near(shown.pixelColor(3 * w / 4, 3 * h / 4), Qt::white));
    }
}

TEST_F(FullSizeViewsTest, AFileThatCannotBeLoadedShowsThePlaceholderAndLogsTheLibrarysText) {
    // Three ways to fail: a file that is not a picture, a file that does not exist, and an empty
    // path.
    const QString cases[] = {path("not-a-picture.jpg"), path("missing.jpg"), QString()};
    for (const QString& failing : cases) {
        SCOPED_TRACE(failing.toStdString());
        logged_.clear();
        // Both sides are reset so that each case loads both of them again.
        views_->reset(0);
        views_->reset(1);
        views_->loadMissing({path("small.jpg"), failing}, "hint");
        ASSERT_TRUE(views_->allLoaded());
        EXPECT_EQ(picture_[0]->size(), QSize(640, 480));
        ASSERT_EQ(logged_.size(), 1);
        // The line starts with "(L) " and is longer than those four characters, so some text
        // follows the prefix.
        EXPECT_TRUE(logged_[0].startsWith("(L) ")) << logged_[0].toStdString();
        EXPECT_GT(logged_[0].size(), 4);
        // The placeholder is scaled to two pixels less than the viewport's largest size in each
        // direction.
        const QSize box = scroll_[1]->maximumViewportSize() - QSize(2, 2);
        EXPECT_EQ(picture_[1]->size(), box);
        const QImage shown = picture_[1]->pixmap().toImage();
        EXPECT_EQ(shown.size(), box);
        EXPECT_EQ(shown.pixelColor(box.width() / 2, box.height() / 2), QColor(Qt::magenta));
        EXPECT_EQ(picture_[1]->toolTip(), "hint");
    }
}

TEST_F(FullSizeViewsTest, ResetForgetsOneSideAndTheNextLoadFetchesOnlyThatSide) {
    loadWideAndTall();
    views_->reset(1);
    EXPECT_TRUE(views_->isLoaded(0));
    EXPECT_FALSE(views_->isLoaded(1));
    EXPECT_TRUE(picture_[1]->pixmap().isNull());
    EXPECT_TRUE(picture_[1]->toolTip().isEmpty());
    // Side 0 is given a file that cannot load: were it loaded again, it
    // would show the placeholder and log a line.
    views_->loadMissing({path("not-a-picture.jpg"), path("small.jpg")}, "again");
    EXPECT_TRUE(logged_.isEmpty()) << logged_.join('\n').toStdString();
    EXPECT_EQ(picture_[0]->size(), QSize(3000, 2000));
    EXPECT_EQ(picture_[0]->toolTip(), "hint");
    EXPECT_EQ(picture_[1]->size(), QSize(640, 480));
    EXPECT_EQ(picture_[1]->toolTip(), "again");
    // There are only sides 0 and 1, so index 2 throws std::out_of_range.
    EXPECT_THROW(views_->reset(2), std::out_of_range);
}

TEST_F(FullSizeViewsTest, EventsAreServedWhileLoadingAndASideResetMeanwhileStaysEmpty) {
    bool served = false;
    bool loadedMeanwhile = true;
    // The queued call runs only when events are processed, and nothing but the loadMissing below
    // processes them. served being true therefore shows that loading keeps events flowing.
    QMetaObject::invokeMethod(
        &window_,
        [&] {
            served = true;
            // At that moment neither side has been placed yet.
            loadedMeanwhile = views_->isLoaded(0) || views_->isLoaded(1);
            // Asked again meanwhile: returns at once instead of loading twice.
            views_->loadMissing({path("not-a-picture.jpg"), path("not-a-picture.jpg")}, "x");
            // Another file is drawn on side 1 while its old one decodes.
            views_->reset(1);
        },
        Qt::QueuedConnection);
    views_->loadMissing({path("wide.jpg"), path("tall.jpg")}, "hint");
    EXPECT_TRUE(served);
    EXPECT_FALSE(loadedMeanwhile);
    EXPECT_TRUE(logged_.isEmpty()) << logged_.join('\n').toStdString();
    EXPECT_TRUE(views_->isLoaded(0));
    EXPECT_EQ(picture_[0]->size(), QSize(3000, 2000));
    // Side 1 was reset while it was loading, so its decoded picture is thrown away and the side
    // stays empty.
    EXPECT_FALSE(views_->isLoaded(1));
    EXPECT_TRUE(picture_[1]->pixmap().isNull());
    // Side 0 is already loaded and is not fetched again; only side 1 now gets small.jpg.
    views_->loadMissing({path("wide.jpg"), path("small.jpg")}, "hint");
    EXPECT_EQ(picture_[1]->size(), QSize(640, 480));
}

TEST_F(FullSizeViewsTest, ScrollingOneViewMovesTheOtherToTheSameRelativePlace) {
    loadWideAndTall();
    struct Case {
        int from;
        Qt::Orientation axis;
        double part; // of the leading bar's maximum
    };
    const Case cases[] = {
        {0, Qt::Horizontal, 1.0}, {0, Qt::Horizontal, 0.5}, {0, Qt::Vertical, 1.0},
        {0, Qt::Vertical, 0.5},   {0, Qt::Vertical, 0.3},   {1, Qt::Horizontal, 1.0},
        {1, Qt::Horizontal, 0.5}, {1, Qt::Vertical, 0.5},   {1, Qt::Vertical, 0.0},
        {1, Qt::Vertical, 0.77},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.axis << " " << c.part);
        QScrollBar* lead = bar(c.from, c.axis);
        QScrollBar* other = bar(1 - c.from, c.axis);
        // Both bars must have room to move; the large pictures in small views guarantee this.
        ASSERT_GT(lead->maximum(), 0);
        ASSERT_GT(other->maximum(), 0);
        // Start from the far end, so that every case moves something.
        lead->setValue(c.part < 0.5 ? lead->maximum() : 0);
        // The target is rounded to a whole position; for example, a maximum of 1300 at 0.3 gives
        // 390.
        const int target = static_cast<int>(std::lround(lead->maximum() * c.part));
        QSignalSpy leadMoves(lead, &QScrollBar::valueChanged);
        QSignalSpy otherMoves(other, &QScrollBar::valueChanged);
        lead->setValue(target);
        EXPECT_EQ(lead->value(), target);
        EXPECT_EQ(leadMoves.count(), 1); // nothing came back to the leading view
        EXPECT_EQ(otherMoves.count(), 1);
        // The other bar goes to the same fraction of its own maximum, rounded.
        const double expected = static_cast<double>(other->maximum()) * target / lead->maximum();
        EXPECT_EQ(other->value(), static_cast<int>(std::lround(expected)));
    }
}

// syncedPosition maps a position in the first range to the same fraction of the second range,
// rounded, or returns nothing.
TEST_F(FullSizeViewsTest, ARelativePlaceIsRoundedAndAViewThatCannotMoveLeavesTheOtherAlone) {
    struct Case {
        int pos1, min1, max1, min2, max2;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {0, 0, 100, 0, 300, 0},
        {100, 0, 100, 0, 300, 300},
        {50, 0, 100, 0, 300, 150},
        {1, 0, 2, 0, 3, 2}, // 1.5 goes up
        {1, 0, 3, 0, 2, 1},
        {2, 0, 3, 0, 2, 1}, // 0.67 and 1.33
        {5, 0, 10, 0, 0, 0},
        {0, 0, 0, 0, 300, std::nullopt},
        {20, 10, 30, 100, 200, 150},
        {500, 0, 100, 0, 300, 300}, // beyond its end
        {1000000, 0, 2000000, 0, 2000000, 1000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pos1 << " of " << c.min1 << ".." << c.max1 << " to "
                                        << c.min2 << ".." << c.max2);
        EXPECT_EQ(syncedPosition(c.pos1, c.min1, c.max1, c.min2, c.max2), c.expected);
    }
}

TEST_F(FullSizeViewsTest, AWheelNotchScrolls65PixelsAndTheOtherViewFollows) {
    loadWideAndTall();
    QScrollBar* first = bar(0, Qt::Vertical);
    QScrollBar* second = bar(1, Qt::Vertical);
    // Where the second bar should be: the first bar's fraction of its maximum, applied to the
    // second's maximum and rounded.
    const auto follows = [&] {
        return static_cast<int>(std::lround(static_cast<double>(second->maximum()) *
                                            first->value() / first->maximum()));
    };
    // Down over the viewport; then over the picture, whose wheel events
    // reach the viewport.
    EXPECT_TRUE(wheel(scroll_[0]->viewport(), -120));
    // One notch of 120 scrolls 65 pixels.
    EXPECT_EQ(first->value(), 65);
    EXPECT_EQ(second->value(), follows());
    // The picture label lets the wheel event through to the viewport, so it scrolls the same way.
    EXPECT_TRUE(wheel(picture_[0], -120));
    EXPECT_EQ(first->value(), 130);
    // A fine wheel: eight eighths of a notch make a notch.
    for (int step = 0; step < 8; ++step) {
        EXPECT_TRUE(wheel(scroll_[0]->viewport(), -15));
    }
    // Eight steps of 15 add up to 120, one notch: 130 + 65 = 195.
    EXPECT_EQ(first->value(), 195);
    EXPECT_EQ(second->value(), follows());
    // Up.
    EXPECT_TRUE(wheel(scroll_[0]->viewport(), 120));
    EXPECT_EQ(first->value(), 130);
    // Up at the top stays at the top; down at the end stays at the end.
    first->setValue(30);
    EXPECT_TRUE(wheel(scroll_[0]->viewport(), 120));
    // From 30, a full notch up stops at 0 instead of going to -35.
    EXPECT_EQ(first->value(), 0);
    EXPECT_TRUE(wheel(scroll_[0]->viewport(), 120));
    EXPECT_EQ(first->value(), 0);
    EXPECT_EQ(second->value(), 0);
    // From 10 before the end, a notch down stops at the maximum, and the first view follows to its
    // own maximum.
    second->setValue(second->maximum() - 10);
    EXPECT_TRUE(wheel(scroll_[1]->viewport(), -120));
    EXPECT_EQ(second->value(), second->maximum());
    EXPECT_EQ(first->value(), first->maximum());
}

TEST_F(FullSizeViewsTest, AWheelOverTheWindowGoesToTheViewUnderThePointer) {
    loadWideAndTall();
    // The event is given in the window's coordinates and handed to routeWheel, which answers
    // whether a view took it.
    const auto route = [&](QPoint where) {
        const QPointF global = window_.mapToGlobal(QPointF(where));
        QWheelEvent event(QPointF(where), global, QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        return views_->routeWheel(&event);
    };
    // x = 600 lies inside the second area, which spans 410 to 810.
    EXPECT_TRUE(route(QPoint(600, 150))); // over the second view
    EXPECT_EQ(bar(1, Qt::Vertical)->value(), 65);
    // The first view follows the second, so it moves down as well.
    EXPECT_GT(bar(0, Qt::Vertical)->value(), 0);
    // x = 405 lies in the gap between the areas and y = 310 below them, so no view is under the
    // pointer.
    EXPECT_FALSE(route(QPoint(405, 310))); // between and below the views
    EXPECT_EQ(bar(1, Qt::Vertical)->value(), 65);
    scroll_[1]->hide();
    EXPECT_FALSE(route(QPoint(600, 150))); // a hidden view takes nothing
    EXPECT_EQ(bar(1, Qt::Vertical)->value(), 65);
}

// Two 24-megapixel pictures, 6000 by 4000, one of them turned on its side.
TEST_F(FullSizeViewsTest, ATwentyFourMegapixelPairLoadsAtFullSize) {
    ASSERT_TRUE(grainy(6000, 4000).save(path("big1.jpg"), "JPEG", 90));
    ASSERT_TRUE(grainy(4000, 6000).save(path("big2.jpg"), "JPEG", 90));
    QElapsedTimer timer;
    timer.start();
    views_->loadMissing({path("big1.jpg"), path("big2.jpg")}, "hint");
    // Printed for the record; no test measures time.
    std::cout << "[ info     ] 24 MP pair placed in " << timer.elapsed() << " ms\n";
    EXPECT_TRUE(logged_.isEmpty()) << logged_.join('\n').toStdString();
    EXPECT_EQ(picture_[0]->size(), QSize(6000, 4000));
    EXPECT_EQ(picture_[1]->size(), QSize(4000, 6000));
}

} // namespace
