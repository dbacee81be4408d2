// SPDX-License-Identifier: GPL-3.0-or-later
// The fixed layout of the compare window: every control at its place, with
// the object name the language section addresses.
#include "CompareControls.h"
#include "CompareIcons.h"
#include "TFormCompareImages.h"

#include "components/Accessibility.h"
#include "components/Children.h"
#include "components/ReadableColour.h"

#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>

using Components::makeNamed;

namespace {

// Each panel is 353 px wide. Its left edges 8 and 456 leave the gap 361..456 for the icons,
// markers and buttons between them.
constexpr int PanelWidth = 353;
constexpr int PanelHeight = 345;
constexpr std::array<int, 2> PanelLeft{8, 456};
constexpr int Top = 8;
// 8 + 345 + 4 = 357: the fact groups start 4 px below the panels and end at 499.
constexpr int GroupTop = Top + PanelHeight + 4;
constexpr int GroupHeight = 142;
constexpr int ButtonSize = 32;
constexpr int StripWidth = 109;
// Two pixels past the fixed client width, so the strip starts outside the visible area.
constexpr int StripLeft = TFormCompareImages::ClientWidth + 2;

// Side 0 gives "...1" and side 1 gives "...2", for example "Panel1" and "Panel2".
QString numbered(const char* name, int side) {
    return QString::fromLatin1(name) + QString::number(side + 1);
}

template <class T, class Parent>
T* makeSideNamed(Parent* parent, const char* name, int side) {
    // Owned by parent, like every control made here.
    T* child = Components::makeChild<T>(parent);
    child->setObjectName(numbered(name, side));
    return child;
}

QFont boldOf(const QFont& font) {
    QFont bold = font;
    bold.setBold(true);
    return bold;
}

// A button that shows only a picture; its text lives in its hint.
QPushButton* pictureButton(QWidget* parent, const char* name, QStyle::StandardPixmap picture, int x,
                           int y) {
    auto* button = makeNamed<QPushButton>(parent, name);
    button->setGeometry(x, y, ButtonSize, ButtonSize);
    button->setIcon(parent->style()->standardIcon(picture));
    button->setIconSize(QSize(ButtonSize - 10, ButtonSize - 10));
    // With autoDefault off, Return does not press the button just because it has the focus.
    button->setAutoDefault(false);
    return button;
}

// An 85x27 button whose bottom is 7 px above the window's lower edge. It gets no text here.
QPushButton* captionButton(QWidget* parent, const char* name, int x) {
    auto* button = makeNamed<QPushButton>(parent, name);
    button->setGeometry(x, TFormCompareImages::ClientHeight - 34, 85, 27);
    button->setAutoDefault(false);
    return button;
}

// The facts of one side in its group box: caption labels on the left, bold
// values beside them.
void buildFacts(QGroupBox* group, SideControls& side, int index) {
    const QFont bold = boldOf(group->font());
    side.path = makeSideNamed<QLabel>(group, "LabelPath", index);
    // Underline, link colour and pointing-hand cursor make the folder line look like a link.
    side.path->setGeometry(8, 20, PanelWidth - 16, 16);
    side.path->setCursor(Qt::PointingHandCursor);
    // Plain text, so a folder or value holding markup is shown literally.
    side.path->setTextFormat(Qt::PlainText);
    QFont link = side.path->font();
    link.setUnderline(true);
    side.path->setFont(link);
    Readable::setTextColour(side.path, Readable::linkColour());

    struct Row {
        const char* caption;
        const char* value;
        // Pointer to the SideControls field that receives the row's value label.
        QLabel* SideControls::*label;
    };
    const Row rows[] = {
        {"LabelFileF", "ValueSize", &SideControls::size},
        {"LabelFileD", "ValueDimensions", &SideControls::dimensions},
        {"LabelFileC", "ValueCRC", &SideControls::crc},
        {"LabelFileT", "ValueType", &SideControls::type},
        {"LabelFileM", "ValueModified", &SideControls::modified},
    };
    // Rows at y 42, 61, 80, 99 and 118, 16 px high, so the last ends at 134 inside the 142 px
    // group.
    int y = 42;
    for (const Row& row : rows) {
        auto* caption = makeSideNamed<QLabel>(group, row.caption, index);
        caption->setGeometry(8, y, 110, 16);
        QLabel* value = makeSideNamed<QLabel>(group, row.value, index);
        value->setGeometry(120, y, PanelWidth - 128, 16);
        value->setFont(bold);
        value->setTextFormat(Qt::PlainText);
        // Stores the value label in the side's field, where fillLabels and showTints reach it.
        side.*row.label = value;
        y += 19;
    }
}

} // namespace

void TFormCompareImages::buildLayout() {
    setObjectName(QStringLiteral("TFormCompareImages"));
    // A title bar without the other standard window buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(ClientWidth, ClientHeight);
    Controls& ui = *ui_;

    for (int index = 0; index < 2; ++index) {
        SideControls& side = ui.side[static_cast<std::size_t>(index)];
        const QRect panelRect(PanelLeft[static_cast<std::size_t>(index)], Top, PanelWidth,
                              PanelHeight);
        side.panel = makeSideNamed<QFrame>(this, "Panel", index);
        side.panel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        side.panel->setGeometry(panelRect);
        side.small = makeSideNamed<QLabel>(side.panel, "Small", index);
        // Inset one pixel inside the sunken frame: 351x343. This size is the client that
        // showThumbnail draws on.
        side.small->setGeometry(1, 1, PanelWidth - 2, PanelHeight - 2);
        side.small->setAlignment(Qt::AlignCenter);
        side.small->setAutoFillBackground(true);

        // The full-size view lies exactly over the panel, hidden until chosen.
        side.scroll = makeSideNamed<QScrollArea>(this, "ScrollBox", index);
        side.scroll->setGeometry(panelRect);
        side.scroll->setAlignment(Qt::AlignCenter);
        side.full = makeSideNamed<QLabel>(side.scroll, "Full", index);
        side.scroll->setWidget(side.full);
        side.scroll->hide();

        side.icon = makeSideNamed<QLabel>(this, "Icon", index);
        // Icons at x 365 and 411, aligned toward their own panel.
        side.icon->setGeometry(365 + 46 * index, Top, 41, 41);
        side.icon->setAlignment((index == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignTop);
        side.icon->setCursor(Qt::PointingHandCursor);
        side.marker = makeSideNamed<QLabel>(this, "ImgSAO", index);
        // Markers sit below the icons, at x 374 and 420.
        side.marker->setGeometry(374 + 46 * index, 56, 24, 24);
        side.marker->setPixmap(CompareIcons::ruleMarker(24));
        side.marker->hide();

        side.group = makeSideNamed<QGroupBox>(this, "GroupFile", index);
        side.group->setGeometry(panelRect.left(), GroupTop, PanelWidth, GroupHeight);
        buildFacts(side.group, side, index);
    }

    ui.small = pictureButton(this, "ButtonSmall", QStyle::SP_TitleBarNormalButton, 368, 96);
    ui.small->setIcon(CompareIcons::fitView());
    ui.full = pictureButton(this, "ButtonFull", QStyle::SP_TitleBarMaxButton, 414, 96);
    ui.full->setIcon(CompareIcons::fullView());
    ui.delete1 = pictureButton(this, "ButtonDelete1", QStyle::SP_TrashIcon, 368, 150);
    ui.delete2 = pictureButton(this, "ButtonDelete2", QStyle::SP_TrashIcon, 414, 150);
    ui.swap1 = pictureButton(this, "ButtonSwap1", QStyle::SP_ArrowRight, 368, 190);
    ui.swap2 = pictureButton(this, "ButtonSwap2", QStyle::SP_ArrowLeft, 414, 190);
    ui.deleteAll = pictureButton(this, "ButtonDeleteAll", QStyle::SP_DialogDiscardButton, 391, 230);
    ui.sao = pictureButton(this, "ButtonSAO", QStyle::SP_DialogApplyButton, 391, 282);
    // The 22 px marker matches the icon size pictureButton sets (32 - 10).
    ui.sao->setIcon(QIcon(CompareIcons::ruleMarker(22)));

    const int rowY = ClientHeight - 28;
    const QFont bold = boldOf(font());
    auto* saoCaption = makeNamed<QLabel>(this, "LabelSAOD");
    saoCaption->setGeometry(8, rowY, 50, 16);
    ui.saoLabel = makeNamed<QLabel>(this, "LabelSAO");
    ui.saoLabel->setGeometry(60, rowY, 160, 16);
    ui.saoLabel->setFont(bold);
    auto* compCaption = makeNamed<QLabel>(this, "LabelCompD");
    compCaption->setGeometry(228, rowY, 90, 16);
    ui.compLabel = makeNamed<QLabel>(this, "LabelComp");
    ui.compLabel->setGeometry(320, rowY, 60, 16);
    ui.compLabel->setFont(bold);

    // Left edges 90 px apart leave 5 px between the 85 px buttons.
    ui.previous = captionButton(this, "ButtonPrevious", 560);
    ui.next = captionButton(this, "ButtonNext", 650);
    ui.fastStep = captionButton(this, "ButtonFastStep", 740);
    ui.abort = captionButton(this, "ButtonAbort", 830);

    // Right of the visible area until a group with several candidates shows it.
    ui.scroller = makeNamed<QScrollArea>(this, "Scroller");
    ui.scroller->setGeometry(StripLeft, Top, StripWidth, ClientHeight - 2 * Top);
    ui.scroller->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes to the previews themselves; the strip scrolls to the one with
    // the focus.
    ui.scroller->setFocusPolicy(Qt::NoFocus);
    ui.strip = makeNamed<QWidget>(ui.scroller, "Strip");
    ui.scroller->setWidget(ui.strip);
    ui.scroller->hide();

    // The thumbnail view is shown at first, so its button starts disabled. The rule button waits
    // for evaluateRules.
    ui.small->setEnabled(false);
    ui.sao->setEnabled(false);
    ui.full->setEnabled(true);

    // Pictures a screen reader cannot see: the buttons, the thumbnails and
    // full-size views (their hints describe the file) and the rule markers
    // (their hints name the rule) are named by their hints.
    Accessibility::nameHintOnlyButtons(this);
    for (const SideControls& side : ui.side) {
        for (QWidget* picture :
             {static_cast<QWidget*>(side.small), static_cast<QWidget*>(side.full),
              static_cast<QWidget*>(side.marker)}) {
            Accessibility::nameByHint(picture);
        }
    }
}
