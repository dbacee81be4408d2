// SPDX-License-Identifier: GPL-3.0-or-later
// The hint windows: which window a hint gets, how the base hint breaks its
// lines, and the listener in place of Qt's tool tips on real widgets.
#include "review/HintText.h"
#include "review/HintWindows.h"
#include "review/THintListener.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QToolTip>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct ChoiceCase {
    const char* hint;
    Hint::Kind kind;
    const char* shown;
};

const ChoiceCase choiceCases[] = {
    {"!/pics/a.jpg", Hint::Kind::File, "/pics/a.jpg"},
    {"!x", Hint::Kind::File, "x"},
    {"!!", Hint::Kind::File, "!"},
    {"! ", Hint::Kind::File, " "},
    {"!", Hint::Kind::Base, "!"},
    {"", Hint::Kind::Base, ""},
    {"Delete the left file (1)", Hint::Kind::Base, "Delete the left file (1)"},
    {" !not a file", Hint::Kind::Base, " !not a file"},
    {"a!", Hint::Kind::Base, "a!"},
};

} // namespace

TEST(HintChoice, ExclamationMarkAndMoreIsAFileHintAnythingElseABaseHint) {
    for (const ChoiceCase& c : choiceCases) {
        SCOPED_TRACE(c.hint);
        const Hint::Choice choice = Hint::choose(QString::fromUtf8(c.hint));
        EXPECT_EQ(choice.kind, c.kind);
        EXPECT_EQ(choice.text, QString::fromUtf8(c.shown));
    }
}

TEST(HintWrap, BreaksAtFortyColumnsAtBlanksHyphensAndTabs) {
    struct Case {
        const char* text;
        const char* wrapped;
    };
    const Case cases[] = {
        // Exactly 40 stays one line; 41 breaks at the last blank.
        {"aaaaaaaaa bbbbbbbbb ccccccccc dddddddddd", "aaaaaaaaa bbbbbbbbb ccccccccc dddddddddd"},
        {"aaaaaaaaa bbbbbbbbb ccccccccc ddddddddddd", "aaaaaaaaa bbbbbbbbb ccccccccc\nddddddddddd"},
        // A blank right after a full line breaks there.
        {"aaaaaaaaa bbbbbbbbb ccccccccc dddddddddd eeeee",
         "aaaaaaaaa bbbbbbbbb ccccccccc dddddddddd\neeeee"},
        // A hyphen stays at the end of its line.
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa-bbbbbbbbbbbbbbb",
         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa-\nbbbbbbbbbbbbbbb"},
        // A tab is a break too.
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\tbbbbbbbbbbbbbbb",
         "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\nbbbbbbbbbbbbbbb"},
        // One word longer than a line is cut.
        {"0123456789012345678901234567890123456789012345",
         "0123456789012345678901234567890123456789\n012345"},
        // Existing breaks are kept, each paragraph wrapped on its own.
        {"short\r\nline", "short\nline"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString wrapped = Hint::wrap(QString::fromUtf8(c.text), 40);
        EXPECT_EQ(wrapped, QString::fromUtf8(c.wrapped));
        for (const QString& line : wrapped.split(QLatin1Char('\n'))) {
            EXPECT_LE(line.size(), 40);
        }
    }
}

TEST(HintWindows, BaseHintWrapsAndFileHintKeepsItsLines) {
    const QString longText = QString(QStringLiteral("word ")).repeated(30).trimmed();
    TBaseHint base;
    base.setHintText(longText);
    EXPECT_GT(base.drawnText().count(QLatin1Char('\n')), 2);
    EXPECT_EQ(base.textRect().topLeft(), QPoint(34, 9));
    EXPECT_EQ(base.size(), base.textRect().size() + QSize(42, 18));

    TFileHint file;
    file.setHintText(QStringLiteral("/pics/holiday.jpg\r\n") + longText);
    EXPECT_EQ(file.drawnText().count(QLatin1Char('\n')), 1);
    EXPECT_EQ(file.size(), file.textRect().size() + QSize(50, 24));
    EXPECT_GT(file.width(), base.width()); // one long line, not wrapped

    // A long path in bold fits its window.
    const QString path = QStringLiteral("/pictures/holidays/2009/WWWWWWWWWWWWWWWWWWWW.jpg");
    file.setHintText(path);
    QFont bold = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    bold.setPointSizeF(QToolTip::font().pointSizeF());
    bold.setBold(true);
    EXPECT_GE(file.textRect().width(), QFontMetrics(bold).horizontalAdvance(path));
}

TEST(HintWindows, PaintTheLogoBar) {
    QPixmap logo(14, 16);
    logo.fill(Qt::red);
    TBaseHint hint;
    hint.setLogo(logo);
    hint.setHintText(QStringLiteral("Show the next group (N)"));
    const QImage image = hint.grab().toImage();
    EXPECT_EQ(image.pixelColor(10, 12), QColor(Qt::red));                  // the logo
    EXPECT_EQ(image.pixelColor(1, hint.height() / 2), QColor(0, 0, 128));  // navy outline
    EXPECT_EQ(image.pixelColor(14, hint.height() - 4), QColor(Qt::white)); // the bar
}

namespace {

// The hint windows on screen.
int shownHints() {
    int shown = 0;
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<const TBaseHint*>(widget) != nullptr && widget->isVisible()) {
            ++shown;
        }
    }
    return shown;
}

// Counts the tool-tip events that reach a widget past the application's
// filters.
class ToolTipCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            ++count;
        }
        return false;
    }
};

// A tool-tip event on widget, as Qt sends it when the pointer rests.
bool sendToolTip(QWidget& widget) {
    QHelpEvent event(QEvent::ToolTip, QPoint(5, 5), widget.mapToGlobal(QPoint(5, 5)));
    return QApplication::sendEvent(&widget, &event);
}

} // namespace

TEST(HintListener, ShowsOurWindowForTheWidgetsHint) {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    QWidget window;
    window.resize(200, 100);
    auto* preview = new QWidget(&window);
    auto* button = new QWidget(&window);
    auto* bare = new QWidget(&window);
    auto* group = new QWidget(&window);
    auto* inner = new QWidget(group);
    group->setToolTip(QStringLiteral("The group"));
    preview->setToolTip(QStringLiteral("!/pics/a b.jpg"));
    button->setToolTip(QStringLiteral("!"));
    bare->setToolTip(QStringLiteral("   "));
    window.show();
    ToolTipCounter reached;
    button->installEventFilter(&reached);

    {
        THintListener listener(*app, QPixmap());
        sendToolTip(*preview);
        ASSERT_NE(listener.currentHint(), nullptr);
        EXPECT_EQ(listener.currentKind(), Hint::Kind::File);
        EXPECT_NE(qobject_cast<TFileHint*>(listener.currentHint()), nullptr);
        EXPECT_EQ(listener.currentHint()->drawnText(), QStringLiteral("/pics/a b.jpg"));
        EXPECT_EQ(shownHints(), 1);

        sendToolTip(*button);
        ASSERT_NE(listener.currentHint(), nullptr);
        EXPECT_EQ(listener.currentKind(), Hint::Kind::Base);
        EXPECT_EQ(qobject_cast<TFileHint*>(listener.currentHint()), nullptr);
        EXPECT_EQ(listener.currentHint()->drawnText(), QStringLiteral("!"));

        // A widget without a hint shows its parent's, as Qt passes it on.
        QHelpEvent innerEvent(QEvent::ToolTip, QPoint(1, 1), inner->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(inner, &innerEvent);
        ASSERT_NE(listener.currentHint(), nullptr);
        EXPECT_EQ(listener.currentHint()->drawnText(), QStringLiteral("The group"));

        // Blanks: nothing shown, the hint before it hidden.
        sendToolTip(*bare);
        EXPECT_EQ(listener.currentHint(), nullptr);

        // A click hides a shown hint.
        sendToolTip(*button);
        ASSERT_NE(listener.currentHint(), nullptr);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(button, &press);
        EXPECT_EQ(listener.currentHint(), nullptr);

        // The hint goes with its widget.
        sendToolTip(*preview);
        ASSERT_NE(listener.currentHint(), nullptr);
        preview->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(listener.currentHint(), nullptr);
        EXPECT_EQ(reached.count, 0); // taken over
    }
    // Without the listener the tool tips are Qt's again.
    sendToolTip(*button);
    EXPECT_EQ(reached.count, 1);
    EXPECT_EQ(shownHints(), 0);
}
