// SPDX-License-Identifier: GPL-3.0-or-later
// The file types dialog: its decisions as plain functions, then the dialog
// over a small fixed format list and over the core library's own list.
#include "components/FileTypes.h"
#include "components/FormTypes.h"
#include "language/Text.h"
#include "language/TextIds.h"
#include "search/AcceptFilter.h"
#include "test_support.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using FileTypes::Format;

// A few formats in a library-like order: two popular ones, the rest not.
QList<Format> sampleFormats() {
    // png and jpeg are popular in the program's default list, so these formats mix popular and
    // non-popular entries out of name order.
    return {
        {"tga", "Truevision Targa", {"tga", "targa"}},
        {"png", "Portable Network Graphics", {"png"}},
        {"pcx", "Zsoft Publisher's Paintbrush", {"pcx"}},
        {"jpeg", "JPEG", {"jpg", "jpeg", "jpe"}},
        {"exr", "OpenEXR", {"exr"}},
    };
}

QString fixedFriendly(const QString& extension) {
    // A fixed lookup replaces the system MIME database, so the file-type column is predictable:
    // "PNG image" for png and "N/A" for everything else.
    return extension == QLatin1String("png") ? QStringLiteral("PNG image") : QStringLiteral("N/A");
}

TEST(FileTypes, SortedNamesLowerCasesAndDropsDuplicates) {
    // sortedNames splits on commas, trims, lower-cases, strips quotes, drops empty parts and
    // duplicates, and sorts. For example "PNG,jpeg,Jpeg, gif" gives gif, jpeg, png.
    const struct {
        const char* text;
        QStringList names;
    } cases[] = {
        {"", {}},
        {"png", {"png"}},
        {"PNG,jpeg,Jpeg, gif", {"gif", "jpeg", "png"}},
        {"tiff,,bmp,", {"bmp", "tiff"}},
        {"\"b\",a", {"a", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FileTypes::sortedNames(c.text), c.names);
    }
}

TEST(FileTypes, OrderPutsPopularFirstThenName) {
    // Popular rows come before non-popular ones, and within a group the name decides. Equal rows
    // give false, so the order is strict. "jp2" precedes "jpeg" because '2' sorts before 'e'.
    const struct {
        bool popularA;
        const char* a;
        bool popularB;
        const char* b;
        bool before;
    } cases[] = {
        {true, "png", false, "bmp", true},   {false, "bmp", true, "png", false},
        {true, "gif", true, "png", true},    {true, "png", true, "gif", false},
        {false, "pcx", false, "tga", true},  {false, "tga", false, "tga", false},
        {false, "jp2", false, "jpeg", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.a, c.b).toStdString());
        EXPECT_EQ(FileTypes::rowBefore(c.popularA, c.a, c.popularB, c.b), c.before);
    }
}

TEST(FileTypes, OkRule) {
    // okResult returns nullopt when no non-empty name is ticked. Otherwise it returns the names
    // deduplicated, sorted and joined by commas.
    const struct {
        QStringList ticked;
        std::optional<QString> result;
    } cases[] = {
        {{}, std::nullopt},
        {{""}, std::nullopt},
        {{"png"}, QStringLiteral("png")},
        {{"tiff", "bmp", "png"}, QStringLiteral("bmp,png,tiff")},
        {{"png", "jpeg", "png"}, QStringLiteral("jpeg,png")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ticked.join(',').toStdString());
        EXPECT_EQ(FileTypes::okResult(c.ticked), c.result);
    }
}

TEST(FileTypes, RowsCarryTheFormatsAndTheirMarks) {
    const QList<FileTypes::Row> rows =
        FileTypes::makeRows(sampleFormats(), "PNG,Tga,nosuch", "jpeg,png", fixedFriendly);
    ASSERT_EQ(rows.size(), 5);
    const FileTypes::Row& tga = rows[0];
    EXPECT_EQ(tga.name, "tga");
    EXPECT_EQ(tga.description, "Truevision Targa");
    EXPECT_EQ(tga.extensions, "tga targa");
    EXPECT_EQ(tga.fileType, "N/A");
    EXPECT_EQ(tga.iconFile, "no.tga");
    EXPECT_TRUE(tga.ticked) << "names match after lower-casing";
    EXPECT_FALSE(tga.popular);
    const FileTypes::Row& png = rows[1];
    EXPECT_EQ(png.fileType, "PNG image");
    EXPECT_TRUE(png.ticked);
    EXPECT_TRUE(png.popular);
    EXPECT_FALSE(rows[3].ticked);
    EXPECT_TRUE(rows[3].popular);
}

TEST(FileTypes, FriendlyNamesComeFromTheMimeDatabase) {
    // The real MIME database names png. An unknown or empty extension falls back to "N/A".
    EXPECT_NE(FileTypes::friendlyTypeName("png"), "N/A");
    EXPECT_EQ(FileTypes::friendlyTypeName("no-such-extension-x"), "N/A");
    EXPECT_EQ(FileTypes::friendlyTypeName(""), "N/A");
}

// Records the message box instead of waiting for a person.
struct MessageRecorder {
    QStringList shown;
    // Instead of showing the dialog, the runner records "title|text" of a message box, or "not a
    // box" for any other dialog, and answers Ok at once.
    Components::DialogRunner runner() {
        return [this](QDialog& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            shown << (box != nullptr ? box->windowTitle() + "|" + box->text() : "not a box");
            return int(QMessageBox::Ok);
        };
    }
};

QPushButton* button(const TFormTypes& dialog, const char* name) {
    auto* found = dialog.findChild<QPushButton*>(name);
    // A missing button is reported as a failed expectation and null is still returned.
    EXPECT_NE(found, nullptr) << name;
    return found;
}

TEST(FormTypes, PopularRowsAreFirstBoldAndTickedRowsGreen) {
    TFormTypes dialog("png,tga", nullptr, sampleFormats());
    dialog.prepare();
    // "jpeg" and "png" are popular in the program's default list.
    EXPECT_EQ(dialog.rowNames(), QStringList({"jpeg", "png", "exr", "pcx", "tga"}));

    // The first two rows are the popular ones, so only they are bold, and only in the name and
    // description columns. Only ticked rows get the (0, 128, 0) green.
    const QTreeWidget* list = dialog.list();
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        SCOPED_TRACE(item->text(0).toStdString());
        const bool popular = i < 2;
        EXPECT_EQ(item->font(TFormTypes::NameColumn).bold(), popular);
        EXPECT_EQ(item->font(TFormTypes::DescriptionColumn).bold(), popular);
        EXPECT_FALSE(item->font(TFormTypes::ExtensionsColumn).bold());
        EXPECT_FALSE(item->font(TFormTypes::FileTypeColumn).bold());
        const bool ticked = item->text(0) == "png" || item->text(0) == "tga";
        EXPECT_EQ(item->checkState(0) == Qt::Checked, ticked);
        const QVariant colour = item->data(0, Qt::ForegroundRole);
        EXPECT_EQ(colour.isValid() && colour.value<QBrush>().color() == QColor(0, 128, 0), ticked);
    }
}

// Each step starts from the state the previous one left. SelectPopular after SelectAll unticks the
// others, so it replaces the selection rather than adding to it.
TEST(FormTypes, SelectButtonsTickRowsAndTheirColour) {
    TFormTypes dialog("tga", nullptr, sampleFormats());
    dialog.show();
    dialog.prepare();
    const struct {
        const char* button;
        QStringList ticked;
    } steps[] = {
        {"SelectAll", {"jpeg", "png", "exr", "pcx", "tga"}},
        {"SelectNone", {}},
        {"SelectPopular", {"jpeg", "png"}},
        {"SelectAll", {"jpeg", "png", "exr", "pcx", "tga"}},
        {"SelectPopular", {"jpeg", "png"}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.button);
        QTest::mouseClick(button(dialog, step.button), Qt::LeftButton);
        EXPECT_EQ(dialog.tickedNames(), step.ticked);
        // Row 4 is tga, last in the order jpeg, png, exr, pcx, tga. Its foreground must be set
        // exactly while it is ticked and cleared once it is unticked.
        const QTreeWidgetItem* last = dialog.list()->topLevelItem(4);
        EXPECT_EQ(last->data(0, Qt::ForegroundRole).isValid(), step.ticked.contains("tga"));
    }
}

TEST(FormTypes, OkWritesTheTickedNamesSorted) {
    // Duplicates and case collapse on OK: "tga,PNG,exr,png" becomes "exr,png,tga".
    TFormTypes dialog("tga,PNG,exr,png", nullptr, sampleFormats());
    dialog.show();
    dialog.prepare();
    QTest::mouseClick(button(dialog, "OK"), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), "exr,png,tga");
    // QDialog::result is named explicitly because TFormTypes::result hides it and returns the
    // names instead.
    EXPECT_EQ(dialog.QDialog::result(), QDialog::Accepted);
}

TEST(FormTypes, TickingByHandCountsAndColours) {
    TFormTypes dialog("png", nullptr, sampleFormats());
    dialog.prepare();
    QTreeWidgetItem* exr = dialog.list()->topLevelItem(2);
    ASSERT_EQ(exr->text(0), "exr");
    // Ticking the item directly, without any button, still recolours the row and counts it on
    // accept.
    exr->setCheckState(0, Qt::Checked);
    EXPECT_EQ(exr->data(0, Qt::ForegroundRole).value<QBrush>().color(), QColor(0, 128, 0));
    dialog.accept();
    EXPECT_EQ(dialog.result(), "exr,png");
}

TEST(FormTypes, OkWithNothingTickedShowsTheErrorAndStaysOpen) {
    TFormTypes dialog("png", nullptr, sampleFormats());
    MessageRecorder recorder;
    // The runner is set before clicking so the error box is recorded instead of blocking the test.
    dialog.setMessageRunner(recorder.runner());
    dialog.show();
    dialog.prepare();
    QTest::mouseClick(button(dialog, "SelectNone"), Qt::LeftButton);
    QTest::mouseClick(button(dialog, "OK"), Qt::LeftButton);
    EXPECT_EQ(recorder.shown, QStringList({languageText(TextId::ErrorCaption) + "|" +
                                           languageText(TextId::NoTypeSelected)}));
    EXPECT_EQ(languageText(TextId::NoTypeSelected), "You have to select at least one type!");
    // After the error the dialog stays open and holds no result.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(dialog.result().isEmpty());
}

TEST(FormTypes, CancelGivesNoResult) {
    TFormTypes dialog("png", nullptr, sampleFormats());
    dialog.show();
    dialog.prepare();
    QTest::mouseClick(button(dialog, "Cancel"), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.QDialog::result(), QDialog::Rejected);
    EXPECT_TRUE(dialog.result().isEmpty());
}

TEST(FormTypes, TheListIsFilledWhenFirstShown) {
    TFormTypes dialog("png", nullptr, sampleFormats());
    const auto* box = dialog.findChild<QWidget*>("BoxPrepare");
    ASSERT_NE(box, nullptr);
    dialog.show();
    // Right after show only the waiting box is visible. qWaitFor runs the event loop until the
    // list is filled, after which the box hides and the list shows five rows.
    EXPECT_FALSE(dialog.prepared()) << "the waiting text is painted first";
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(dialog.list()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog.prepared(); }));
    EXPECT_FALSE(box->isVisible());
    EXPECT_TRUE(dialog.list()->isVisible());
    EXPECT_EQ(dialog.list()->topLevelItemCount(), 5);
}

TEST(FormTypes, TheDefaultSettingRoundTripsOverTheLibrary) {
    const QList<Format> formats = FileTypes::libraryFormats();
    ASSERT_FALSE(formats.isEmpty());
    // The upper-cased popular list checks that the starting selection matches names regardless of
    // case.
    TFormTypes dialog(AcceptFilter::PopularTypes.toUpper());
    dialog.prepare();

    // One row per readable format, the same the accepted extensions use.
    QStringList readable;
    for (const AcceptFilter::Format& format : AcceptFilter::readableFormats()) {
        readable << format.name;
    }
    QStringList rows = dialog.rowNames();
    // Sizes are compared before sorting, so a duplicate row cannot hide behind equal sorted lists.
    EXPECT_EQ(rows.size(), readable.size());
    rows.sort();
    readable.sort();
    EXPECT_EQ(rows, readable);

    // The popular formats the library reads come first, all ticked.
    const QStringList popular = FileTypes::sortedNames(AcceptFilter::PopularTypes);
    const QStringList ticked = dialog.tickedNames();
    // The first ticked.size() rows must be exactly the ticked rows, which means every ticked row
    // sits at the top.
    const QStringList firstRows = dialog.rowNames().mid(0, ticked.size());
    EXPECT_EQ(firstRows, ticked);
    for (const QString& name : ticked) {
        EXPECT_TRUE(popular.contains(name)) << name.toStdString();
    }
    EXPECT_TRUE(ticked.contains("jpeg"));
    EXPECT_TRUE(ticked.contains("png"));

    // OK without changes: the same names, sorted, as far as the library knows them.
    dialog.accept();
    // Popular names the library cannot read have no row to tick, so they are dropped from the
    // expected result.
    QStringList known = popular;
    for (const QString& unknown : AcceptFilter::unknownNames(AcceptFilter::PopularTypes)) {
        known.removeAll(unknown);
    }
    EXPECT_EQ(dialog.result(), known.join(','));
}

} // namespace
