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
// ButtonFastStep, ButtonAbort; the strip Scroller with a preview per
// candidate when there are several; the menu CtxPopup with CtxOpen,
// CtxOpenFolder, CtxDelete, CtxDeleteBoth, CtxSwap, CtxWCM, CtxProperties.
//
// Use: make it per group, translate it, exec() (or open() and wait for
// reviewEnded), read result() and counts(), destroy it.
//
// Threads: main thread only. Thumbnails and checksums are made on worker
// threads and posted back; file operations run on their own thread while this
// one keeps serving events (FileOps).
#pragma once

#include "CompareActions.h"
#include "Files/FileOps.h"
#include "review/AutoDeletePass.h"
#include "review/DeletionRules.h"
#include "review/PairManager.h"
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
class FullSizeViews;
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
    ReviewCounts counts() const;

    // Before the window is shown: the deletion rules delete what they pick
    // among the candidates whose difference is below the auto-delete level.
    // A failed delete is reported and ends the pass. True when anything is
    // left to show.
    bool runAutoDelete();

    // Runs what a button or key does; every failure is reported to the host.
    void perform(CompareAction action);

    // The candidate on the right: its index in the list handed over, or none
    // when every candidate is gone.
    std::optional<std::size_t> currentCandidate() const;
    // Candidates not yet deleted or overwritten.
    std::size_t candidatesLeft() const;
    // Shows the candidate with this index in the list handed over, as a
    // click on its preview does; nothing when it is gone.
    void selectCandidate(std::size_t index);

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
    struct SideView;
    struct Controls;
    struct Menus;

    void buildLayout();
    void buildMenus();
    // The pair manager; single: one candidate at most, so no strip.
    void buildCandidates(bool single);
    void addCandidates(const TMResList& candidates);
    void wireButtons();

    void end(ReviewResult result);
    Reviewing::TPairItem* item(int side) const;

    // Drawing and showing a side's file and facts.
    void drawSide(int side);
    void displayCandidate();
    void showThumbnail(int side, quint64 ticket, const QImage& image, int width, int height,
                       const QString& typeText, bool ok);
    void fillLabels(int side);
    void clearSide(int side);
    // Red for equal facts, green for the larger or newer side.
    void showTints();
    // The deletion rules' choice for the pair: markers, LabelSAO, ButtonSAO.
    void evaluateRules();
    // Waits, serving events, until the side's picture facts are in.
    void settlePicture(int side);

    // The actions. Deleting raises FileOps::EFileOperation on failure, and
    // nothing after it happens.
    void deleteSide(int side);
    // What follows when the side's file is gone: marked, logged, counted.
    void markDeleted(int side);
    void deleteFirst();
    void deleteCandidate();
    void deleteBoth();
    void overwrite(bool ontoCandidate);
    void fastStep();
    void semiAutomated();
    void openSide(int side);
    void popupMenu(int side, const QPoint& where, bool fileMenu);
    void fileTrashed(const QString& path);
    void setFullMode(bool full);
    // ButtonFull is offered when a picture is larger than its view.
    void updateFullButton();

    CompareHost& host_;
    const CompareOptions options_;
    std::unique_ptr<Controls> ui_;
    std::unique_ptr<Menus> menus_;
    std::array<std::unique_ptr<SideView>, 2> views_;
    std::unique_ptr<Reviewing::TPairItem> firstItem_;
    std::unique_ptr<Reviewing::TPairManager> candidates_;
    // The entries in the order handed over, for currentCandidate.
    std::vector<TMatrix*> handedOver_;
    ReviewResult result_ = ReviewResult::Next;
    Reviewing::ReviewCounters counters_;
    Reviewing::SaoDecision decision_;
    std::unique_ptr<FullSizeViews> fullViews_;
    bool fullMode_ = false;
    bool activated_ = false;
    bool ended_ = false;
};
