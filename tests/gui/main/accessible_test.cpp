// SPDX-License-Identifier: GPL-3.0-or-later
// The main window for everyone: through its accessibility tree, as a screen
// reader meets it, every control has a name in each language, picture-only
// buttons are named by their hints and the text panels say what they show;
// Tab reaches every control in reading order; on a dark palette its fixed
// colours stay readable.
#include "accessible_tree.h"
#include "test_support.h"

#include "StatusBar.h"
#include "components/InfoPanel.h"
#include "components/ReadableColour.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMap>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

using MainTest::WindowTest;

class Accessible : public WindowTest {
protected:
    void TearDown() override {
        TLanguageManager::instance()->setLanguage(QStringLiteral("English"));
        WindowTest::TearDown();
    }
};

TEST_F(Accessible, EveryControlHasANameInEachLanguage) {
    TFormMain& window = open();
    window.addFolders({folder(QStringLiteral("pictures"))});
    window.show();
    for (const QString& language : {QStringLiteral("English"), QStringLiteral("German")}) {
        SCOPED_TRACE(language.toStdString());
        TLanguageManager::instance()->setLanguage(language);
        // Each tab page in turn, so that the controls of every page are seen.
        for (const char* tabs : {"PageControl1", "PageControlSettings"}) {
            auto* pages = child<QTabWidget>(tabs);
            for (int page = 0; page < pages->count(); ++page) {
                pages->setCurrentIndex(page);
                SCOPED_TRACE(pages->tabText(page).toStdString());
                EXPECT_EQ(AccessibleTree::unnamed(&window), QStringList());
            }
        }
        // Picture-only buttons are named by their hints, in the language now shown.
        for (const char* name :
             {"ButtonPerform", "ButtonAddFolder", "ButtonClearItem", "ButtonClearList"}) {
            auto* button = child<QAbstractButton>(name);
            ASSERT_NE(button, nullptr);
            EXPECT_TRUE(button->text().isEmpty()) << name;
            EXPECT_FALSE(button->toolTip().isEmpty()) << name;
            EXPECT_EQ(AccessibleTree::nameOf(button), button->toolTip()) << name;
        }
        // Rows are named by their captions.
        QListWidget* rules = child<QListWidget>("SAO");
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(rules);
        ASSERT_NE(list, nullptr);
        QStringList rowNames;
        for (int index = 0; index < list->childCount(); ++index) {
            if (QAccessibleInterface* row = list->child(index);
                row->role() == QAccessible::ListItem) {
                rowNames << row->text(QAccessible::Name);
            }
        }
        QStringList captions;
        for (int row = 0; row < rules->count(); ++row) {
            captions << rules->item(row)->text();
        }
        EXPECT_EQ(rowNames, captions);
    }
}

TEST_F(Accessible, TextPanelsSayWhatTheyShow) {
    TFormMain& window = open();
    window.show();
    auto* book = child<QPlainTextEdit>("Verboser");
    window.log(QStringLiteral("first line"));
    QAccessibleInterface* bookNode = QAccessible::queryAccessibleInterface(book);
    ASSERT_NE(bookNode, nullptr);
    ASSERT_NE(bookNode->textInterface(), nullptr);
    const QAccessibleTextInterface* text = bookNode->textInterface();
    EXPECT_TRUE(text->text(0, text->characterCount()).contains(QStringLiteral("first line")));
    EXPECT_FALSE(bookNode->text(QAccessible::Name).isEmpty());

    auto* status = child<TStatusBar>("Status");
    window.setBusyText(QStringLiteral("Working"));
    window.refreshStatus();
    const QString statusName = AccessibleTree::nameOf(status);
    EXPECT_TRUE(statusName.contains(status->panelText(0))) << statusName.toStdString();
    EXPECT_TRUE(statusName.contains(status->panelText(1))) << statusName.toStdString();
    window.setBusyText(QString());
    EXPECT_FALSE(AccessibleTree::nameOf(status).contains(QStringLiteral("Working")));

    window.inform(QStringLiteral("Loading something"));
    EXPECT_EQ(AccessibleTree::nameOf(child<QLabel>("Info")), QStringLiteral("Loading something"));
    window.hideInformation();

    // The new-only check box is captioned by the label beside it.
    auto* newOnly = child<QLabel>("LabelNewOnly");
    EXPECT_FALSE(newOnly->text().isEmpty());
    EXPECT_EQ(AccessibleTree::nameOf(newOnly), newOnly->text());
    EXPECT_EQ(AccessibleTree::nameOf(child<QWidget>("CheckNewOnly")), newOnly->text());

    auto* panel = child<TInfoPanel>("InfoPanel");
    panel->setCaption(QStringLiteral("What this control does"));
    EXPECT_EQ(AccessibleTree::nameOf(panel), QStringLiteral("What this control does"));
}

// The navy of the information panel is lightened on a dark desktop; the log
// book keeps the palette's own text colour.
TEST_F(Accessible, InformationStaysReadableOnADarkPalette) {
    TFormMain& window = open();
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(49, 54, 59));
    dark.setColor(QPalette::WindowText, QColor(252, 252, 252));
    dark.setColor(QPalette::Base, QColor(35, 38, 41));
    dark.setColor(QPalette::Text, QColor(252, 252, 252));
    window.setPalette(dark);
    window.show();
    window.inform(QStringLiteral("Loading something"));
    static_cast<void>(window.grab());
    auto* info = child<QLabel>("Info");
    EXPECT_EQ(Readable::textColour(info), Readable::navyColour());
    const QColor drawn = info->palette().color(QPalette::WindowText);
    EXPECT_GE(Readable::contrast(drawn, Readable::backgroundBehind(info)),
              Readable::MinimumContrast);
    EXPECT_EQ(Readable::backgroundBehind(info), QColor(49, 54, 59));
    EXPECT_EQ(child<QPlainTextEdit>("Verboser")->palette().color(QPalette::Text),
              QColor(252, 252, 252));
}

// Without a pointer: Tab goes round the controls in reading order, the
// settings on the left first, then the folders with their buttons, then the
// log book, and reaches every one of them (a control added later must not
// land out of place or out of reach).
TEST_F(Accessible, TabReachesEveryControlInReadingOrder) {
    TFormMain& window = open();
    window.addFolders({folder(QStringLiteral("pictures"))});
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Into the first control by Tab, as a person arrives there: some styles
    // show the focus only when it came from the keyboard.
    child<QWidget>("Verboser")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QStringList order;
    // How each control looks with the focus and without it: the focus must show.
    QMap<QString, QImage> withFocus;
    QStringList focusUnseen;
    QWidget* previous = nullptr;
    for (int step = 0; step < 40; ++step) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (previous != nullptr &&
            previous->grab().toImage() == withFocus.value(order.constLast())) {
            focusUnseen << order.constLast();
        }
        if (!order.isEmpty() &&
            focus->parentWidget()->objectName() == QStringLiteral("PageControl1")) {
            break; // round once
        }
        // The tab bar inside a tab widget stands for the tab widget.
        order << (focus->objectName() == QStringLiteral("qt_tabwidget_tabbar")
                      ? focus->parentWidget()->objectName()
                      : focus->objectName());
        withFocus.insert(order.constLast(), focus->grab().toImage());
        previous = focus;
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    EXPECT_EQ(focusUnseen, QStringList()) << "controls that look the same with the focus";
    std::printf("%s\n", qPrintable(order.join(u' ')));
    // The new-only check box waits, disabled, for a date from the button
    // after it.
    const QStringList reading = {"PageControl1",    "Threshold",           "ComboAutoSet",
                                 "ButtonReset",     "PageControlSettings", "Folders",
                                 "ButtonPerform",   "ButtonAddFolder",     "ButtonClearItem",
                                 "ButtonClearList", "ButtonNewOnlyDate",   "Verboser"};
    qsizetype last = -1;
    for (const QString& name : reading) {
        const qsizetype at = order.indexOf(name);
        EXPECT_GE(at, 0) << name.toStdString() << " is never reached";
        EXPECT_GT(at, last) << name.toStdString() << " out of reading order";
        last = std::max(last, at);
    }
}

} // namespace
