// SPDX-License-Identifier: GPL-3.0-or-later
// The busy state: controls off but tabs selectable, menus hidden but Abort,
// everything back afterwards; the status panels while busy.
#include "BusyControls.h"
#include "StatusBar.h"
#include "test_support.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace {

using MainTest::WindowTest;

// kindOf sorts widgets into three kinds. Buttons, sliders, combo and list widgets are controls to
// switch off. Group boxes, tab widgets, plain widgets and frames are containers to look into.
// Labels, calendars, date edits, tab bars and progress bars are neither.
TEST(BusyControls, TellsControlsFromContainersAndOthers) {
    using BusyControls::Kind;
    // All cases are children of top, so they are deleted with it.
    QWidget top;
    struct Case {
        QWidget* widget;
        Kind kind;
    } cases[] = {
        {new QPushButton(&top), Kind::Control},  {new QCheckBox(&top), Kind::Control},
        {new QRadioButton(&top), Kind::Control}, {new QSlider(&top), Kind::Control},
        {new QComboBox(&top), Kind::Control},    {new QListWidget(&top), Kind::Control},
        {new QGroupBox(&top), Kind::Container},  {new QTabWidget(&top), Kind::Container},
        {new QWidget(&top), Kind::Container},    {new QFrame(&top), Kind::Container},
        {new QLabel(&top), Kind::Other},         {new QCalendarWidget(&top), Kind::Other},
        {new QDateEdit(&top), Kind::Other},      {new QTabBar(&top), Kind::Other},
        {new QProgressBar(&top), Kind::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widget->metaObject()->className());
        EXPECT_EQ(BusyControls::kindOf(c.widget), c.kind);
    }
}

// controlsBelow descends through containers, including a tab widget's pages, but does not look
// inside a control.
TEST(BusyControls, WalksIntoContainersButNotIntoControls) {
    QGroupBox box;
    auto* tabs = new QTabWidget(&box);
    auto* page = new QWidget;
    tabs->addTab(page, QStringLiteral("page"));
    auto* onPage = new QCheckBox(page);
    auto* list = new QListWidget(&box); // its viewport and scroll bars are its own
    auto* label = new QLabel(&box);
    const QList<QWidget*> found = BusyControls::controlsBelow(&box);
    EXPECT_TRUE(found.contains(onPage));
    EXPECT_TRUE(found.contains(list));
    // Exactly two: the check box on the page and the list; the label is of the other kind and is
    // skipped.
    EXPECT_EQ(found.size(), 2);
    EXPECT_FALSE(found.contains(label));
}

class BusyState : public WindowTest {};

TEST_F(BusyState, DisablesControlsKeepsTabsAndShowsOnlyAbort) {
    TFormMain& window = open();
    auto* pages = child<QTabWidget>("PageControlSettings");
    auto* fileTypes = child<QPushButton>("FileTypes");
    // Disabled before going busy, so the end of the busy state is seen to restore each control's
    // earlier state rather than enable everything.
    fileTypes->setEnabled(false); // off for a reason of its own
    const QList<QWidget*> controls = {
        child<QRadioButton>("OptNormal"),  child<QCheckBox>("CheckPriority"),
        child<QSlider>("Threshold"),       child<QComboBox>("ComboAutoSet"),
        child<QListWidget>("SAO"),         child<QCheckBox>("CheckCacheMC"),
        child<QWidget>("ButtonPerform"),   child<QListWidget>("Folders"),
        child<QPushButton>("ButtonReset"),
    };
    const QList<QAction*> menus = child<QMenuBar>("MainMenu")->actions();
    QAction* abortItem = child<QAction>("MIAbort");
    // Abort is expected as the last menu-bar action.
    ASSERT_EQ(menus.back(), abortItem);

    window.setBusyText(QStringLiteral("Working"));
    EXPECT_TRUE(window.busy());
    for (QWidget* control : controls) {
        EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    }
    // The tab widget and its bar stay enabled, so pages can still be switched while busy; index 2
    // is the lists page.
    EXPECT_TRUE(pages->tabBar()->isEnabled());
    EXPECT_TRUE(pages->isEnabled());
    pages->setCurrentIndex(2);
    EXPECT_EQ(pages->currentWidget()->objectName(), QStringLiteral("TabLists"));
    // While busy only Abort is visible; afterwards every menu but Abort.
    for (QAction* menu : menus) {
        EXPECT_EQ(menu->isVisible(), menu == abortItem) << menu->objectName().toStdString();
    }

    window.setBusyText(QString());
    EXPECT_FALSE(window.busy());
    for (QWidget* control : controls) {
        EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
    }
    EXPECT_FALSE(fileTypes->isEnabled());
    for (QAction* menu : menus) {
        EXPECT_EQ(menu->isVisible(), menu != abortItem) << menu->objectName().toStdString();
    }
}

TEST_F(BusyState, StatusPanelsShowTheTextWithDotsAndThePercentage) {
    TFormMain& window = open();
    TStatusBar* status = child<TStatusBar>("Status");
    auto* progress = child<QProgressBar>("Progress");

    window.setBusyText(QStringLiteral("Working"));
    progress->setRange(0, 3);
    progress->setValue(1);
    // setBusyText already shows one dot, so each refresh moves on from two: after two spaces the
    // dots go 2, 3, then back to 1.
    const QStringList dots = {QStringLiteral("Working  .."), QStringLiteral("Working  ..."),
                              QStringLiteral("Working  ."), QStringLiteral("Working  ..")};
    for (const QString& expected : dots) {
        window.refreshStatus();
        EXPECT_EQ(status->panelText(0), expected);
    }
    // A value of 1 in the range 0 to 3 shows as 33%; an empty range 0 to 0 shows 0%.
    EXPECT_EQ(status->panelText(1), QStringLiteral("33%"));
    progress->setRange(0, 0);
    window.refreshStatus();
    EXPECT_EQ(status->panelText(1), QStringLiteral("0%"));

    // A newer text while busy replaces the old one at once.
    window.setBusyText(QStringLiteral("Other"));
    // The new text is shown at once, starting again from one dot.
    EXPECT_TRUE(status->panelText(0).startsWith(QStringLiteral("Other  .")));

    window.setBusyText(QString());
    // Ending the busy state blanks both panels.
    EXPECT_EQ(status->panelText(0), QString());
    EXPECT_EQ(status->panelText(1), QString());
}

} // namespace
