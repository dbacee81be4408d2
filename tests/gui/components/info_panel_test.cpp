// SPDX-License-Identifier: GPL-3.0-or-later
// The information panel takes the height its caption needs.
#include "components/InfoPanel.h"
#include "test_support.h"

#include <QFontMetrics>
#include <QImage>

#include <gtest/gtest.h>

namespace {

TEST(InfoPanel, AutoHeightFollowsTheCaption) {
    TInfoPanel panel;
    panel.resize(400, 10);
    panel.show(); // a hidden widget hears of its new width only when shown
    panel.setAutoHeight(true);
    const QFontMetrics metrics(panel.font());

    panel.setCaption("one line");
    const int oneLine = panel.height();
    // One line needs the font height plus 16 pixels.
    EXPECT_EQ(oneLine, metrics.height() + 16);

    panel.setCaption("first\nsecond\nthird");
    const int threeLines = panel.height();
    // Lines are joined by the font's leading. With a height of 15 and a leading of 1, three lines
    // take 3 × 15 + 2 = 47, and the panel is 63 high.
    EXPECT_EQ(threeLines - 16, 3 * (oneLine - 16) + 2 * metrics.leading());

    // A long caption wraps when the panel narrows and unwraps when it widens.
    const QString words = QString("word ").repeated(30).trimmed();
    // Thirty words do not fit in 140 pixels and wrap. Widening back to 400 must return exactly the
    // first height, so the panel shrinks as well as grows.
    panel.setCaption(words);
    const int wide = panel.height();
    panel.resize(140, panel.height());
    EXPECT_GT(panel.height(), wide);
    panel.resize(400, panel.height());
    EXPECT_EQ(panel.height(), wide);
}

TEST(InfoPanel, WithoutAutoHeightTheHeightStays) {
    TInfoPanel panel;
    panel.resize(300, 50);
    panel.setCaption("first\nsecond\nthird\nfourth\nfifth\nsixth");
    // Without auto height the panel keeps its set height of 50 however many lines the caption has.
    EXPECT_EQ(panel.height(), 50);
}

TEST(InfoPanel, PaintsBarAreaAndText) {
    TInfoPanel panel;
    panel.resize(200, 60);
    panel.setColorBar(Qt::yellow);
    panel.setColorArea(Qt::white);
    panel.setColorText(Qt::black);
    panel.setCaption("MMMMMMMM");
    QImage image(panel.size(), QImage::Format_RGB32);
    panel.render(&image);

    // (14, 40) lies inside the bar and (150, 50) lies in the area, away from the text.
    EXPECT_EQ(image.pixelColor(14, 40), QColor(Qt::yellow)) << "the bar";
    EXPECT_EQ(image.pixelColor(150, 50), QColor(Qt::white)) << "the area";
    bool text = false;
    // The scan covers the region right of the bar where the caption is drawn and stops at the
    // first dark pixel, since black text on white has lightness below 100.
    for (int x = 32; x < 120 && !text; ++x) {
        for (int y = 8; y < 30 && !text; ++y) {
            text = image.pixelColor(x, y).lightness() < 100;
        }
    }
    EXPECT_TRUE(text) << "the caption is drawn beside the bar";
}

} // namespace
