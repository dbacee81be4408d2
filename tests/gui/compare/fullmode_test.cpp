// SPDX-License-Identifier: GPL-3.0-or-later
// The compare window's full-size mode: offered only when a picture is larger
// than its view, both pictures at their own size, back to the thumbnails
// when another candidate is shown.
#include "compare/TFormCompareImages.h"
#include "compare_support.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

namespace {

class CompareFullMode : public CompareFolder {
protected:
    // A JPEG of size in the folder, with its entry.
    TMatrix& madePicture(const QString& name, QSize size, QColor colour) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        QPainter painter(&image);
        painter.fillRect(QRect(QPoint(size.width() / 4, size.height() / 4), size / 2), Qt::white);
        painter.end();
        const QString path = pics_ + "/" + name;
        EXPECT_TRUE(image.save(path, "JPEG", 90));
        TMatrix& entry = entries_.emplace_back();
        entry.setPath(path);
        entry.valid = 1;
        return entry;
    }

    static QPushButton* button(const TFormCompareImages& window, const char* name) {
        return window.findChild<QPushButton*>(name);
    }

    // Both thumbnails are in once the dimensions are shown.
    static bool thumbnailsIn(const TFormCompareImages& window) {
        return !window.findChild<QLabel*>("ValueDimensions1")->text().isEmpty() &&
               !window.findChild<QLabel*>("ValueDimensions2")->text().isEmpty();
    }
};

TEST_F(CompareFullMode, BothPicturesAtTheirOwnSizeUntilAnotherCandidateIsShown) {
    TMatrix& first = madePicture("a.jpg", {1200, 900}, Qt::darkGreen);
    TMatrix& second = madePicture("b.jpg", {900, 1400}, Qt::darkBlue);
    TMatrix& third = madePicture("c.jpg", {1000, 800}, Qt::darkRed);
    TFormCompareImages window(host_, {}, first, {{&second, 2}, {&third, 4}});
    window.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return thumbnailsIn(window); }, 60000));
    ASSERT_TRUE(button(window, "ButtonFull")->isEnabled());
    EXPECT_FALSE(button(window, "ButtonSmall")->isEnabled());

    QTest::mouseClick(button(window, "ButtonFull"), Qt::LeftButton);
    EXPECT_TRUE(host_.informed.contains("Loading full-size versions"));
    auto* scroll1 = window.findChild<QScrollArea*>("ScrollBox1");
    auto* scroll2 = window.findChild<QScrollArea*>("ScrollBox2");
    ASSERT_TRUE(scroll1->isVisibleTo(&window));
    ASSERT_TRUE(scroll2->isVisibleTo(&window));
    EXPECT_FALSE(window.findChild<QWidget*>("Panel1")->isVisibleTo(&window));
    EXPECT_EQ(window.findChild<QLabel*>("Full1")->size(), QSize(1200, 900));
    EXPECT_EQ(window.findChild<QLabel*>("Full2")->size(), QSize(900, 1400));
    EXPECT_TRUE(button(window, "ButtonSmall")->isEnabled());
    EXPECT_FALSE(button(window, "ButtonFull")->isEnabled());

    // Scrolling one view takes the other along.
    scroll2->verticalScrollBar()->setValue(scroll2->verticalScrollBar()->maximum());
    EXPECT_EQ(scroll1->verticalScrollBar()->value(), scroll1->verticalScrollBar()->maximum());

    // Another candidate is shown as a thumbnail again; its full picture is
    // loaded anew when asked for.
    window.selectCandidate(1);
    EXPECT_FALSE(scroll2->isVisibleTo(&window));
    EXPECT_TRUE(window.findChild<QWidget*>("Panel2")->isVisibleTo(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return thumbnailsIn(window); }, 60000));
    QTest::mouseClick(button(window, "ButtonFull"), Qt::LeftButton);
    EXPECT_EQ(window.findChild<QLabel*>("Full2")->size(), QSize(1000, 800));

    QTest::mouseClick(button(window, "ButtonSmall"), Qt::LeftButton);
    EXPECT_FALSE(scroll1->isVisibleTo(&window));
    EXPECT_TRUE(window.findChild<QWidget*>("Panel1")->isVisibleTo(&window));
    EXPECT_TRUE(host_.errors.isEmpty());
}

TEST_F(CompareFullMode, NotOfferedWhenBothPicturesFitTheirViews) {
    TMatrix& first = madePicture("a.jpg", {300, 200}, Qt::darkGreen);
    TMatrix& second = madePicture("b.jpg", {320, 240}, Qt::darkBlue);
    TFormCompareImages window(host_, {}, first, {{&second, 2}});
    window.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return thumbnailsIn(window); }, 60000));
    EXPECT_FALSE(button(window, "ButtonFull")->isEnabled());
}

} // namespace
