// SPDX-License-Identifier: GPL-3.0-or-later
// The controls of the compare window, made by its layout and used by its
// behaviour. Every pointer is a child owned by the window.
#pragma once

#include "TFormCompareImages.h"

#include "components/IconManagement.h"
#include "review/CtxPopup.h"
#include "review/FileHash.h"
#include "review/FilePopupMenu.h"

#include <QEventLoop>
#include <QLabel>

#include <array>

class QLabel;
class QPushButton;
class QScrollArea;
class QGroupBox;
class QFrame;
class QStyle;

// The stand-in picture for a file that cannot be shown, box large.
QImage placeholderPicture(QSize box, const QStyle& style);

// The controls of one side (0: first file, 1: candidate).
struct SideControls {
    QFrame* panel = nullptr;
    QLabel* small = nullptr;       // Small1/Small2: the thumbnail
    QScrollArea* scroll = nullptr; // ScrollBox1/ScrollBox2
    QLabel* full = nullptr;        // Full1/Full2: the full-size picture
    QLabel* icon = nullptr;        // Icon1/Icon2
    QLabel* marker = nullptr;      // ImgSAO1/ImgSAO2
    QGroupBox* group = nullptr;    // GroupFile1/GroupFile2
    QLabel* path = nullptr;        // LabelPath1/LabelPath2
    QLabel* size = nullptr;
    QLabel* dimensions = nullptr;
    QLabel* crc = nullptr;
    QLabel* type = nullptr;
    QLabel* modified = nullptr;
};

struct TFormCompareImages::Controls {
    std::array<SideControls, 2> side;
    QPushButton* small = nullptr;
    QPushButton* full = nullptr;
    QPushButton* delete1 = nullptr;
    QPushButton* delete2 = nullptr;
    QPushButton* swap1 = nullptr;
    QPushButton* swap2 = nullptr;
    QPushButton* deleteAll = nullptr;
    QPushButton* sao = nullptr;
    QLabel* saoLabel = nullptr;  // LabelSAO
    QLabel* compLabel = nullptr; // LabelComp
    QPushButton* previous = nullptr;
    QPushButton* next = nullptr;
    QPushButton* fastStep = nullptr;
    QPushButton* abort = nullptr;
    QScrollArea* scroller = nullptr; // the candidate strip
    QWidget* strip = nullptr;        // the previews' parent inside it
};

// The menus of a side's file and the icons they show.
struct TFormCompareImages::Menus {
    explicit Menus(QWidget* window);
    TIconManagement icons;
    MessageBoxFileMenuHost fileMenuHost;
    TFilePopupMenu fileMenu;
    CtxPopup* popup; // owned by the window
};

// What is shown of one side's file while it is drawn.
struct TFormCompareImages::SideView {
    bool drawOk = false;                          // the file existed when it was drawn
    quint64 ticket = 0;                           // which thumbnail answer is awaited
    bool pictureDone = false;                     // the thumbnail load answered
    bool pictureKnown = false;                    // and the library read the picture
    std::unique_ptr<Reviewing::FileHashJob> hash; // the checksum being made
    QEventLoop* waiting = nullptr;                // settlePicture's loop
};
