// SPDX-License-Identifier: GPL-3.0-or-later
// The compare window: one result group under review. The first file is shown
// on the left, the current candidate on the right, each with its file facts;
// the buttons and keys delete or overwrite one file of the pair, step over a
// picture series, or end the review with a ReviewResult.
//
// Controls (object names, for the language section "TFormCompareImages"):
// Panel1/Panel2 with Small1/Small2 and ScrollBox1/Full1, ScrollBox2/Full2;
// Icon1, Icon2, ImgSAO1, ImgSAO2, ButtonSmall, ButtonFull, ButtonDelete1,
// ButtonDelete2, ButtonSwap1, ButtonSwap2, ButtonDeleteAll, ButtonSAO;
// GroupFile1/GroupFile2 with LabelPath1/2 and the caption labels LabelFileF,
// LabelFileD, LabelFileC, LabelFileT, LabelFileM (+1/2) beside their values
// ValueSize, ValueDimensions, ValueCRC, ValueType, ValueModified (+1/2);
// LabelSAOD, LabelSAO, LabelCompD, LabelComp, ButtonPrevious, ButtonNext,
// ButtonFastStep, ButtonAbort; the strip Scroller; the menu CtxPopup with
// CtxOpen, CtxOpenFolder, CtxDelete, CtxDeleteBoth, CtxSwap, CtxWCM,
// CtxProperties.
//
// Use: make it per group, translate it, exec() (or open() and wait for
// reviewEnded), read result() and counts(), destroy it.
//
// Threads: main thread only. Thumbnails are made on worker threads and
// posted back; file operations run on their own thread while this one keeps
// serving events (FileOps).
#pragma once

#include "CompareActions.h"
#include "Files/FileOps.h"
#include "search/ResultPresentation.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class CompareHost;
class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;
class QGroupBox;
class QFrame;

// What the window needs of the program's settings.
struct CompareOptions {
    bool useRecycleBin = true; // false when the setting "nobin" is on
    // The system calls of the file operations (tests provoke failures).
    FileOps::Syscalls syscalls = FileOps::Syscalls::system();
    // The deletion rules in the person's order: each rule's code and text.
    QList<std::int32_t> ruleCodes;
    QStringList ruleTexts;
    // The setting "saolevel": the auto-delete pass takes candidates whose
    // difference is below it.
    std::int32_t autoDeleteLevel = 6;
    // The setting "alternateImgApp" for the file menu's "Open with"; empty
    // leaves that entry out.
    QString alternateProgram;
};

class TFormCompareImages : public QDialog {
    Q_OBJECT

public:
    // The client area without the strip; the window cannot be resized.
    static constexpr int ClientWidth = 928;
    static constexpr int ClientHeight = 541;
    // Set on an item whose file was deleted or overwritten.
    static constexpr std::int32_t GoneDifference = 101;

    // first and the entries of candidates (display order) must outlive the
    // window; their valid flags are written here. host must outlive it too.
    TFormCompareImages(CompareHost& host, const CompareOptions& options, TMatrix& first,
                       const TMResList& candidates, QWidget* parent = nullptr);
    ~TFormCompareImages() override;

    // How the review ended; Next until it ended otherwise.
    ReviewResult result() const { return result_; }
    ReviewCounts counts() const { return counts_; }

    // Runs what a button or key does; every failure is reported to the host.
    void perform(CompareAction action);

    // The candidate on the right: its index in the list handed over, or none
    // when every candidate is gone.
    std::optional<std::size_t> currentCandidate() const;
    // Candidates not yet deleted or overwritten.
    std::size_t candidatesLeft() const;

signals:
    // The review ended with result(); the window is hidden by then.
    void reviewEnded(ReviewResult result);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    // One side of the pair: the file, its entry and what was drawn of it.
    struct Side;
    struct Controls;

    void buildLayout();
    void buildMenu();
    void wireButtons();

    void end(ReviewResult result);
    void drawSide(int side);
    void showThumbnail(int side, quint64 ticket, const QImage& image, int width, int height,
                       const QString& typeText, bool ok);
    void fillLabels(int side);
    // Red for equal facts, green for the larger or newer side.
    void showTints();
    // The deletion rules' choice for the pair: markers, LabelSAO, ButtonSAO.
    void evaluateRules();
    void selectCandidate(std::size_t index);
    void showNoCandidate();

    // The actions. Deleting raises FileOps::EFileOperation on failure, and
    // nothing after it happens.
    void deleteSide(int side);
    void deleteFirst();
    void deleteCandidate();
    void deleteBoth();
    void overwrite(bool ontoCandidate);
    void fastStep();
    void removeCurrentCandidate();
    void openSide(int side);
    void popupMenu(int side, const QPoint& where);
    void setFullMode(bool full);

    CompareHost& host_;
    const CompareOptions options_;
    std::unique_ptr<Controls> ui_;
    std::array<std::unique_ptr<Side>, 2> sides_;
    // The candidates in the order handed over.
    // Seam: Reviewing::TPairManager (engine/review) is to take over this list,
    // the current candidate, moving on and the strip of previews.
    TMResList candidates_;
    std::vector<bool> gone_;
    std::optional<std::size_t> current_;
    ReviewResult result_ = ReviewResult::Next;
    ReviewCounts counts_;
    bool activated_ = false;
    bool ended_ = false;
    int menuSide_ = 0;
    std::int32_t saoTarget_ = -1; // the rules' choice: 0 first file, 1 candidate
};
