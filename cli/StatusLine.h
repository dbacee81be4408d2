// SPDX-License-Identifier: GPL-3.0-or-later
// The one line a search shows on a terminal while it works, redrawn in place:
//
//   Processed File [#########----------]  47.3%  692/1461 212 files/s 0:04 left /ph…/Garden.png
//
// stage, bar, percentage, count, files per second (while the stage names the
// file at hand; other stages count other things) and time left, both after a
// warm-up (ProgressRate.h), and the file at hand shortened in the middle. On
// a narrow terminal the parts are given up in this order: the file name, the
// speed, the bar, the stage, the count, the time left; the percentage stays.
// The line never takes more than the terminal's width less one column (a
// character in the last column makes some terminals wrap) and holds nothing
// that moves the cursor: it is drawn as "\r", the text and "\033[K" (erase
// to the end of the line), and cleared as "\r\033[K". It writes no line
// feed, ever. Redraws come at most every redrawEvery, however fast the
// changes; a change that has to wait is drawn by a later update().
//
// One thread only; the command line's receiver owns it on the main thread.
#pragma once

#include "ProgressRate.h"

#include <QString>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>

namespace Cli {

class StatusLine {
public:
    using Clock = std::chrono::steady_clock;
    using Now = std::function<Clock::time_point()>;
    static constexpr std::chrono::milliseconds redrawEvery{100};

    // Writes to out, which the caller keeps open; the line fits `columns`.
    StatusLine(std::FILE* out, int columns, Now now = &Clock::now);
    // Clears the line.
    ~StatusLine();
    StatusLine(const StatusLine&) = delete;
    StatusLine& operator=(const StatusLine&) = delete;

    // The terminal's width changed; the next redraw fits the new width.
    void setColumns(int columns);
    // The busy text: its first line is the stage, the rest (a file or a
    // folder) is shown after the figures. Line breaks and control characters
    // never reach the terminal. An empty text leaves only the figures.
    void setBusy(const QString& text);
    // A new stage of `maximum` steps at position 0; 0 shows no figures. The
    // busy text of the stage before is gone.
    void reset(std::int64_t maximum);
    // As the progress bar takes it: advance adds amount (0 counts as 1),
    // otherwise amount is the position.
    void step(std::int64_t amount, bool advance);

    // Clears the line, so that other output can be written on the terminal;
    // the next update() draws it again.
    void clear();
    // Draws the line when it changed and the pace allows.
    void update();
    // True while a change waits for its redraw.
    bool pending() const { return pending_; }
    // Clears the line for good: nothing is drawn afterwards.
    void finish();

    // The line update() would draw now, without the escape sequences.
    QString text() const;

private:
    void draw(const QString& line);

    std::FILE* const out_;
    int columns_;
    const Now now_;
    QString stage_;
    QString detail_;
    std::int64_t maximum_ = 0;
    std::int64_t position_ = 0;
    ProgressRate rate_;
    QString shown_;
    bool visible_ = false;
    bool pending_ = false;
    bool finished_ = false;
    bool drawn_ = false;
    Clock::time_point lastDraw_{};
};

// "12.5", "212": a speed with a decimal only below 10.
QString rateText(double perSecond);
// "0:07", "12:03", "1:02:03", or "99:59:59+" beyond.
QString durationText(double seconds);

} // namespace Cli
