// SPDX-License-Identifier: GPL-3.0-or-later
// The two picture views: thumbnails made on a worker and posted back, the
// placeholder for a file that is no picture, and the facts beside them.
#include "compare/TFormCompareImages.h"
#include "compare_support.h"
#include "components/ReadableColour.h"

#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

class ComparePictures : public CompareFolder {
protected:
    // Waits for the worker's answer to reach the view (bounded only so that
    // a lost answer fails instead of hanging).
    static bool pictureArrives(QLabel* view) {
        return QTest::qWaitFor([view] { return !view->pixmap().isNull(); }, 60000);
    }
};

TEST_F(ComparePictures, BothSidesShowTheirThumbnailsAndFacts) {
    TMatrix& first = picture("photo-aqua.jpg", "a.jpg");
    TMatrix& second = picture("photo-garden.jpg", "b.jpg");
    TFormCompareImages window(host_, {}, first, {{&second, 7}});
    window.open();
    for (const char* side : {"1", "2"}) {
        SCOPED_TRACE(side);
        auto* view = window.findChild<QLabel*>(QStringLiteral("Small") + side);
        ASSERT_TRUE(pictureArrives(view));
        auto* dimensions = window.findChild<QLabel*>(QStringLiteral("ValueDimensions") + side);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !dimensions->text().isEmpty(); }, 60000));
        EXPECT_TRUE(dimensions->text().endsWith(" px"));
        EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("ValueType") + side)->text(), "jpeg");
        EXPECT_TRUE(view->toolTip().startsWith("!Information:"));
        EXPECT_TRUE(
            window.findChild<QLabel*>(QStringLiteral("ValueSize") + side)->text().endsWith("KB"));
        EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("LabelPath") + side)->text(), pics_);
    }
    EXPECT_EQ(window.findChild<QGroupBox*>("GroupFile1")->title(), "a.jpg");
    EXPECT_EQ(window.findChild<QGroupBox*>("GroupFile2")->title(), "b.jpg");
    EXPECT_EQ(window.findChild<QLabel*>("LabelComp")->text(), "7");
    EXPECT_EQ(host_.informed.first(), "Loading first image\n\"a.jpg\"");
    EXPECT_TRUE(host_.informed.contains("Loading thumbnail #1"));
}

TEST_F(ComparePictures, AwkwardNamesAreShownAsTheyAreOnOneLine) {
    // A folder and a file name with an ampersand, markup, quotes, a line
    // break and non-ASCII letters.
    const QString folder = pics_ + "/Tom & <i>Jerry";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString name = "Grüße & \"<b>x\"\n2.jpg";
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(DORVANE_TEST_DATA "/photo-garden.jpg"), folder + "/" + name));
    TMatrix& first = picture("photo-aqua.jpg", "a.jpg");
    TMatrix& odd = entries_.emplace_back();
    odd.setPath(folder + "/" + name);
    odd.valid = 1;
    TFormCompareImages window(host_, {}, first, {{&odd, 3}});
    window.open();
    // A group box reads "&" as a mnemonic, so it is doubled there.
    EXPECT_EQ(window.findChild<QGroupBox*>("GroupFile2")->title(),
              QString::fromUtf8("Grüße && \"<b>x\"\u240A2.jpg"));
    auto* path = window.findChild<QLabel*>("LabelPath2");
    EXPECT_EQ(path->textFormat(), Qt::PlainText);
    EXPECT_TRUE(path->text().endsWith("/Tom & <i>Jerry")) << path->text().toStdString();
    QTest::keyClick(&window, Qt::Key_2);
    EXPECT_EQ(trashed().size(), 1);
    EXPECT_TRUE(host_.logged.contains("Deleted File \"" + odd.path() + "\""));
}

TEST_F(ComparePictures, AFileThatIsNoPictureShowsThePlaceholder) {
    TMatrix& first = picture("photo-aqua.jpg", "a.jpg");
    TMatrix& broken = entries_.emplace_back();
    broken.setPath(pics_ + "/broken.jpg");
    broken.valid = 1;
    {
        QFile file(broken.path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture at all");
    }
    TFormCompareImages window(host_, {}, first, {{&broken, 1}});
    window.open();
    auto* view = window.findChild<QLabel*>("Small2");
    ASSERT_TRUE(pictureArrives(view));
    EXPECT_TRUE(window.findChild<QLabel*>("ValueDimensions2")->text().isEmpty());
    EXPECT_EQ(window.findChild<QLabel*>("ValueSize2")->text(), "20 b");
    EXPECT_TRUE(window.isVisible());

    // A candidate gone meanwhile (deleted, or its volume unmounted) shows
    // the placeholder and its name, not a blank side.
    TMatrix& second = picture("photo-garden.jpg", "b.jpg");
    ASSERT_TRUE(QFile::remove(second.path()));
    TFormCompareImages gone(host_, {}, first, {{&second, 1}});
    gone.open();
    auto* goneView = gone.findChild<QLabel*>("Small2");
    ASSERT_TRUE(pictureArrives(goneView));
    EXPECT_EQ(gone.findChild<QGroupBox*>("GroupFile2")->title(), "b.jpg");
    EXPECT_TRUE(gone.findChild<QLabel*>("ValueSize2")->text().isEmpty());
    EXPECT_FALSE(gone.findChild<QPushButton*>("ButtonSAO")->isEnabled());
}

} // namespace

namespace {

class CompareFactColours : public CompareFolder {
protected:
    // The fixed colour a fact is given (before it is fitted to the background).
    static QColor colourOf(const QLabel* label) { return Readable::textColour(label); }
};

// Two copies of one picture agree in every fact; the checksum arrives from
// its worker and turns red on both sides.
TEST_F(CompareFactColours, CopiesShowEveryFactEqual) {
    TMatrix& first = picture("photo-aqua.jpg", "a.jpg");
    TMatrix& second = picture("photo-aqua.jpg", "b.jpg");
    TFormCompareImages window(host_, {}, first, {{&second, 0}});
    window.open();
    auto* crc1 = window.findChild<QLabel*>("ValueCRC1");
    auto* crc2 = window.findChild<QLabel*>("ValueCRC2");
    auto* type2 = window.findChild<QLabel*>("ValueType2");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !crc1->text().isEmpty() && !crc2->text().isEmpty() && !type2->text().isEmpty();
        },
        60000));
    EXPECT_EQ(crc1->text(), crc2->text());
    EXPECT_EQ(crc1->text().size(), 8);
    const QColor red(255, 0, 0);
    for (const char* name : {"ValueSize1", "ValueSize2", "ValueCRC1", "ValueCRC2"}) {
        EXPECT_EQ(colourOf(window.findChild<QLabel*>(name)), red) << name;
    }
}

TEST_F(CompareFactColours, TheLargerFileIsGreen) {
    TMatrix& first = picture("photo-aqua.jpg", "a.jpg");
    TMatrix& second = picture("photo-garden.jpg", "b.jpg");
    const bool firstLarger = QFileInfo(first.path()).size() > QFileInfo(second.path()).size();
    ASSERT_NE(QFileInfo(first.path()).size(), QFileInfo(second.path()).size());
    TFormCompareImages window(host_, {}, first, {{&second, 9}});
    window.open();
    const QColor green(0, 128, 0);
    EXPECT_EQ(colourOf(window.findChild<QLabel*>("ValueSize1")), firstLarger ? green : QColor());
    EXPECT_EQ(colourOf(window.findChild<QLabel*>("ValueSize2")), firstLarger ? QColor() : green);
    auto* crc2 = window.findChild<QLabel*>("ValueCRC2");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !crc2->text().isEmpty(); }, 60000));
    EXPECT_EQ(colourOf(crc2), QColor());
}

// On a dark desktop the red of equal facts and the link blue of the folder
// are lightened until they stand out from the window, and the captions keep
// the palette's own text colour.
TEST_F(CompareFactColours, FactsStayReadableOnADarkPalette) {
    TMatrix& first = picture("photo-aqua.jpg", "a.jpg");
    TMatrix& second = picture("photo-aqua.jpg", "b.jpg");
    TFormCompareImages window(host_, {}, first, {{&second, 0}});
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(53, 53, 53));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    dark.setColor(QPalette::Button, QColor(53, 53, 53));
    dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
    dark.setColor(QPalette::Base, QColor(35, 38, 41));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    window.setPalette(dark);
    window.open();
    auto* crc2 = window.findChild<QLabel*>("ValueCRC2");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !crc2->text().isEmpty(); }, 60000));
    static_cast<void>(window.grab());
    for (const char* name : {"ValueSize1", "ValueSize2", "ValueCRC2", "LabelPath1", "LabelPath2"}) {
        SCOPED_TRACE(name);
        const auto* label = window.findChild<QLabel*>(name);
        ASSERT_TRUE(Readable::textColour(label).isValid());
        const QColor background = Readable::backgroundBehind(label);
        EXPECT_EQ(background, QColor(53, 53, 53));
        EXPECT_GE(Readable::contrast(label->palette().color(QPalette::WindowText), background),
                  Readable::MinimumContrast);
    }
    for (const char* name : {"LabelFileF1", "LabelFileC2"}) {
        EXPECT_EQ(window.findChild<QLabel*>(name)->palette().color(QPalette::WindowText),
                  QColor(230, 230, 230))
            << name;
    }
}

} // namespace
