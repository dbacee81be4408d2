// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed text colours stay readable on light and dark desktops: contrast
// ratios checked against known values, every fixed colour against the
// backgrounds of common light and dark palettes, and a label that follows
// its background when the palette changes.
#include "components/ReadableColour.h"

#include "review/FileFacts.h"

#include <QLabel>
#include <QPalette>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string describe(const QColor& colour) {
    return colour.name().toStdString();
}

TEST(ReadableColour, ContrastOfKnownPairs) {
    // Ratios as the usual contrast checkers give them.
    const struct {
        QColor text;
        QColor background;
        double ratio;
    } cases[] = {
        {QColor(0, 0, 0), QColor(255, 255, 255), 21.0},
        {QColor(255, 255, 255), QColor(0, 0, 0), 21.0},
        {QColor(255, 0, 0), QColor(255, 255, 255), 4.00},
        {QColor(0, 0, 255), QColor(255, 255, 255), 8.59},
        {QColor(0, 128, 0), QColor(255, 255, 255), 5.14},
        {QColor(0, 0, 128), QColor(255, 255, 255), 16.0},
        {QColor(119, 119, 119), QColor(255, 255, 255), 4.48},
        {QColor(80, 80, 80), QColor(80, 80, 80), 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(describe(c.text) + " on " + describe(c.background));
        EXPECT_NEAR(Readable::contrast(c.text, c.background), c.ratio, 0.01);
    }
}

// Every fixed colour on the window and list backgrounds of light and dark
// palettes; printed as a table, since these are the figures a person checks.
TEST(ReadableColour, FixedColoursOnLightAndDarkBackgrounds) {
    const auto rgb = [](Reviewing::Rgb value) {
        return QColor(value.red, value.green, value.blue);
    };
    const struct {
        const char* name;
        QColor colour;
    } fixed[] = {
        {"equal red", rgb(Reviewing::EqualRgb)},
        {"larger green", rgb(Reviewing::LargerRgb)},
        {"navy panel", Readable::navyColour()},
        {"link blue", Readable::linkColour()},
        {"link hover red", Readable::linkHoverColour()},
    };
    const struct {
        const char* name;
        QColor colour;
        bool dark;
    } backgrounds[] = {
        {"white base", QColor(255, 255, 255), false},
        {"Fusion window", QColor(239, 239, 239), false},
        {"Breeze window", QColor(239, 240, 241), false},
        {"mid grey", QColor(119, 119, 119), false},
        {"Fusion dark window", QColor(53, 53, 53), true},
        {"Breeze dark window", QColor(49, 54, 59), true},
        {"Breeze dark base", QColor(35, 38, 41), true},
        {"black", QColor(0, 0, 0), true},
    };
    std::printf("%-16s %-20s %8s %8s  %s\n", "colour", "background", "fixed", "drawn", "as");
    for (const auto& colour : fixed) {
        for (const auto& background : backgrounds) {
            SCOPED_TRACE(std::string(colour.name) + " on " + background.name);
            const QColor drawn = Readable::on(colour.colour, background.colour);
            const double before = Readable::contrast(colour.colour, background.colour);
            const double after = Readable::contrast(drawn, background.colour);
            std::printf("%-16s %-20s %8.2f %8.2f  %s\n", colour.name, background.name, before,
                        after, describe(drawn).c_str());
            EXPECT_GE(after, Readable::MinimumContrast);
            if (before >= Readable::MinimumContrast) {
                EXPECT_EQ(drawn, colour.colour) << "a readable colour is kept";
            } else {
                // Only as far as needed: a colour a little closer to the
                // original would not do.
                EXPECT_LT(after, Readable::MinimumContrast + 0.3);
                // Lighter on dark backgrounds, darker on light ones.
                EXPECT_EQ(Readable::luminance(drawn) > Readable::luminance(colour.colour),
                          background.dark);
            }
            // The hue stays: the strongest channel of the fixed colour is
            // still the strongest (or equal to the strongest) when drawn.
            const int strongest =
                std::max({colour.colour.red(), colour.colour.green(), colour.colour.blue()});
            const int channels[] = {drawn.red(), drawn.green(), drawn.blue()};
            const int fixedChannels[] = {colour.colour.red(), colour.colour.green(),
                                         colour.colour.blue()};
            for (int index = 0; index < 3; ++index) {
                if (fixedChannels[index] == strongest) {
                    EXPECT_EQ(channels[index],
                              std::max({drawn.red(), drawn.green(), drawn.blue()}));
                }
            }
        }
    }
}

// A label keeps its fixed colour readable on whatever it is drawn on, and
// without one takes the palette's text colour.
TEST(ReadableColour, ALabelFollowsItsBackgroundAtEachPaint) {
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    QPalette light;
    light.setColor(QPalette::Window, QColor(239, 239, 239));
    light.setColor(QPalette::WindowText, QColor(0, 0, 0));

    QWidget window;
    window.resize(200, 60);
    auto* panel = new QWidget(&window);
    panel->setGeometry(0, 0, 200, 60);
    panel->setAutoFillBackground(true);
    auto* label = new QLabel(QStringLiteral("12.3 KB"), panel);
    label->setGeometry(4, 4, 150, 20);
    const QColor red(255, 0, 0);
    Readable::setTextColour(label, red);

    const struct {
        const char* name;
        QPalette palette;
    } cases[] = {{"dark", dark}, {"light", light}, {"dark again", dark}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        panel->setPalette(c.palette);
        static_cast<void>(window.grab()); // paints the label
        const QColor drawn = label->palette().color(QPalette::WindowText);
        EXPECT_EQ(drawn, Readable::on(red, c.palette.color(QPalette::Window)));
        EXPECT_GE(Readable::contrast(drawn, c.palette.color(QPalette::Window)),
                  Readable::MinimumContrast);
        EXPECT_EQ(Readable::textColour(label), red);
    }

    // No fixed colour: the palette's own text colour, as its surroundings.
    Readable::setTextColour(label, QColor());
    panel->setPalette(dark);
    static_cast<void>(window.grab());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(230, 230, 230));
    EXPECT_FALSE(Readable::textColour(label).isValid());
}

} // namespace
