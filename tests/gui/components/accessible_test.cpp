// SPDX-License-Identifier: GPL-3.0-or-later
// The dialogs for everyone: no control without a name for a screen reader
// in either language, and the green of ticked file types readable on a dark
// list.
#include "LanguageWidgets.h"
#include "accessible_tree.h"
#include "components/FormRechooseDrive.h"
#include "components/FormTypes.h"
#include "components/ReadableColour.h"
#include "key_lookup.h"
#include "language/LanguageManager.h"
#include "test_support.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

using KeyLookup::NoFailure;

// One manager translates the same shown dialog first into English and then into German. The
// unnamed-control check runs again after each switch, so a name lost on switching languages is
// caught.
void expectEveryControlNamed(QWidget* dialog) {
    NoFailure failure;
    TLanguageManager manager(TLanguageManager::resource(), QLocale(QLocale::English), failure);
    dialog->show();
    for (const QString& language : {QStringLiteral("English"), QStringLiteral("German")}) {
        SCOPED_TRACE(language.toStdString());
        manager.setLanguage(language);
        manager.translate(dialog, Language::widgetTable());
        // Comparing against an empty list makes a failure print the unnamed controls themselves
        // rather than just a count.
        EXPECT_EQ(AccessibleTree::unnamed(dialog), QStringList());
    }
}

TEST(DialogsAccessible, EveryControlOfTFormTypesHasAName) {
    TFormTypes dialog("png", nullptr,
                      {{"png", "Portable Network Graphics", {"png"}}, {"tga", "Targa", {"tga"}}});
    // prepare fills the list before the check, so its rows and columns are also checked for names.
    dialog.prepare();
    expectEveryControlNamed(&dialog);
}

TEST(DialogsAccessible, EveryControlOfTFormRechooseDriveHasAName) {
    TFormRechooseDrive dialog("1a2b|old disk",
                              {volume(1, "/", "root"), volume(2, "/media", "usb")});
    expectEveryControlNamed(&dialog);
}

TEST(DialogsAccessible, TickedTypesStayReadableOnADarkList) {
    TFormTypes dialog("png", nullptr,
                      {{"png", "Portable Network Graphics", {"png"}}, {"tga", "Targa", {"tga"}}});
    QPalette dark;
    // The same Base colour is used below as the background for the contrast test, so the measured
    // ratio matches this palette.
    dark.setColor(QPalette::Base, QColor(35, 38, 41));
    dark.setColor(QPalette::Text, QColor(239, 240, 241));
    dialog.setPalette(dark);
    dialog.prepare();
    auto* list = dialog.findChild<QTreeWidget*>();
    ASSERT_NE(list, nullptr);
    bool sawTicked = false;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        const QVariant colour = item->data(0, Qt::ForegroundRole);
        if (item->checkState(0) == Qt::Checked) {
            sawTicked = true;
            ASSERT_TRUE(colour.isValid());
            // A ticked row must carry an explicit foreground colour, and that colour must reach
            // the minimum contrast against the dark Base.
            EXPECT_GE(Readable::contrast(colour.value<QBrush>().color(), QColor(35, 38, 41)),
                      Readable::MinimumContrast);
        }
    }
    // "png" starts ticked, so at least one row must be checked. Without this the loop could pass
    // having tested nothing.
    EXPECT_TRUE(sawTicked);
}

} // namespace
