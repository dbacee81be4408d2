// SPDX-License-Identifier: GPL-3.0-or-later
// The full-size views of the compare window: each side's whole picture at
// its own size in a scroll area, loaded when first asked for, and both views
// scrolled together.
//
// Threads: FullSizeViews is made, used and destroyed on the main thread.
// loadMissing decodes on worker threads of its own, one per side, and serves
// the main thread's events until they are done; the workers only decode and
// convert, the main thread alone touches the widgets. The free functions run
// on any thread.
#pragma once

#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class QEvent;
class QLabel;
class QScrollArea;
class QWheelEvent;

// A whole picture for a full-size view: the image, or the log line of what
// failed ("(L) " and the core library's text when the library could not load
// the file, "(C) " and a text of ours when its picture could not be converted).
struct FullPicture {
    QImage image; // Format_RGB32 at the picture's own size; null on failure
    QString error;
};

// Loads path's whole picture through gflLoadBitmapDV with the library's
// default load parameters plus GFL_LOAD_SKIP_ALPHA. The library's picture is
// freed before it returns. Any thread; never raises.
FullPicture loadFullPicture(const QString& path);

// Where a scroll bar at [min2, max2] stands at the same relative position as
// pos1 on a bar at [min1, max1], rounded to the nearest pixel. Nothing when
// the first bar cannot move: it says nothing about where the other should be.
std::optional<int> syncedPosition(int pos1, int min1, int max1, int min2, int max2);

// Wheel turns as pixels: 65 per standard notch (an angle of 120 eighths of a
// degree), in proportion for finer wheels. What a fine step leaves over is
// kept for the next one, so that many small steps add up to whole notches.
class WheelSteps {
public:
    static constexpr int PixelsPerNotch = 65;
    static constexpr int AnglePerNotch = 120;

    // The pixels angle turns; positive when the wheel turns away from the
    // person (up).
    int pixels(int angle);

private:
    int rest_ = 0; // in 1/AnglePerNotch pixels
};

class FullSizeViews final : public QObject {
    Q_OBJECT
public:
    // One side's view: the scroll area and the label inside it that shows
    // the picture. Both belong to the window.
    struct View {
        QScrollArea* scroll = nullptr;
        QLabel* picture = nullptr;
    };
    using Log = std::function<void(const QString& line)>;

    // views[0] is the first file's, views[1] the candidate's. placeholder is
    // shown, stretched to the view, for a picture that cannot be loaded. log
    // receives the log lines of failed loads. Installs event filters on the
    // views' scroll areas, viewports, scroll bars and labels. Raises
    // std::invalid_argument for a view without scroll area or label.
    FullSizeViews(std::array<View, 2> views, QPixmap placeholder, Log log,
                  QObject* parent = nullptr);

    // Whether side (0 or 1) shows the picture of its current file; raises
    // std::out_of_range for another side.
    bool isLoaded(int side) const;
    bool allLoaded() const { return isLoaded(0) && isLoaded(1); }

    // Forgets side's picture because another file is drawn there: releases
    // the pixmap, and a load of that side still running is not placed.
    void reset(int side);

    // Loads every side that is not loaded from paths[side], both at once,
    // and places them: the picture (or the placeholder after a failure, with
    // its log line) on the label sized to it, hint as the label's tool tip.
    // Returns once they are placed; the main thread's events are served
    // meanwhile. A call made from an event served meanwhile returns at once.
    void loadMissing(const std::array<QString, 2>& paths, const QString& hint);

    // For the window's event filter: scrolls the visible view under a wheel
    // event that reached the window itself. True when a view took it.
    bool routeWheel(QWheelEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Side {
        QPointer<QScrollArea> scroll;
        QPointer<QLabel> picture;
        bool loaded = false;
        std::uint64_t generation = 0; // grows with every reset
        WheelSteps wheel;
    };

    Side& side(int index);
    const Side& side(int index) const;
    void place(int index, FullPicture picture, const QString& hint);
    void release(Side& side);
    void sync(int from);
    bool wheel(int index, QWheelEvent& event);
    int sideUnder(const QObject* watched) const;

    std::array<Side, 2> sides_;
    QPixmap placeholder_;
    Log log_;
    bool syncing_ = false;
    bool loading_ = false;
};
