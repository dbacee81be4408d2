// SPDX-License-Identifier: GPL-3.0-or-later
// A terminal of a fixed width that understands only what the command line
// may send to it: printable text, "\r", "\n" (as the terminal driver passes
// it on, a new line from its start) and "\033[K" (erase to the end of the
// line). Text that runs past the right edge goes on in the next row, as a
// terminal wraps it. Noted as faults: any other control character or escape
// sequence, a character that reorders the line, and a wrap while a row is
// redrawn in place (after a "\r" that no "\n" followed, until the row is
// erased from its start): a status line wider than the terminal leaves its
// first part behind on every redraw.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

class FakeTerminal {
public:
    explicit FakeTerminal(int columns) : columns_(columns) { rows_.emplace_back(); }

    struct Row {
        std::vector<QString> cells;
        bool continued = false; // wrapped on from the row before
    };

    void feed(const QByteArray& bytes) {
        const QList<uint> points = QString::fromUtf8(bytes).toUcs4();
        for (qsizetype at = 0; at < points.size(); ++at) {
            const char32_t point = points[at];
            if (point == '\r') {
                column_ = 0;
                inPlace_ = !(at + 1 < points.size() && points[at + 1] == '\n');
            } else if (point == '\n') {
                ++lineFeeds_;
                inPlace_ = false;
                newRow(false);
            } else if (point == 0x1b) {
                if (at + 2 < points.size() && points[at + 1] == '[' && points[at + 2] == 'K') {
                    std::vector<QString>& cells = rows_[row_].cells;
                    cells.resize(std::min<std::size_t>(cells.size(), column_));
                    inPlace_ = inPlace_ && column_ > 0;
                    at += 2;
                } else {
                    faults_.append(QStringLiteral("escape sequence at row %1").arg(row_));
                }
            } else if (point < 0x20 || (point >= 0x7f && point <= 0x9f) ||
                       (point >= 0x202a && point <= 0x202e) ||
                       (point >= 0x2066 && point <= 0x2069) || point == 0x200e || point == 0x200f) {
                faults_.append(QStringLiteral("control U+%1 at row %2")
                                   .arg(static_cast<uint>(point), 4, 16, QLatin1Char('0'))
                                   .arg(row_));
            } else {
                put(point);
            }
        }
    }

    // The lines as shown, wrapped rows joined again, trailing spaces
    // removed; empty lines at the end dropped.
    QStringList screen() const {
        QStringList shown;
        for (const Row& row : rows_) {
            QString text;
            for (const QString& cell : row.cells) {
                text += cell;
            }
            if (row.continued && !shown.isEmpty()) {
                shown.last() += text;
            } else {
                shown.append(text);
            }
        }
        for (QString& line : shown) {
            while (line.endsWith(QLatin1Char(' '))) {
                line.chop(1);
            }
        }
        while (!shown.isEmpty() && shown.last().isEmpty()) {
            shown.removeLast();
        }
        return shown;
    }

    // The row the cursor is on.
    QString currentRow() const {
        QString text;
        for (const QString& cell : rows_[row_].cells) {
            text += cell;
        }
        return text;
    }

    const QStringList& faults() const { return faults_; }
    int lineFeeds() const { return lineFeeds_; }
    // The furthest right any character reached, in columns (at most the
    // width: wider text wraps).
    int widest() const { return widest_; }

private:
    // The columns a character takes, as terminals draw the characters the
    // tests use: combining accents none, CJK ideographs, kana and emoji two.
    static int widthOf(char32_t point) {
        if (point >= 0x300 && point <= 0x36f) {
            return 0;
        }
        if ((point >= 0x3040 && point <= 0x30ff) || (point >= 0x4e00 && point <= 0x9fff) ||
            (point >= 0x1f300 && point <= 0x1f64f)) {
            return 2;
        }
        return 1;
    }

    void newRow(bool continued) {
        ++row_;
        column_ = 0;
        if (row_ == static_cast<int>(rows_.size())) {
            rows_.emplace_back();
        }
        rows_[row_].continued = continued;
    }

    void put(char32_t point) {
        const int width = widthOf(point);
        const QString text = QString::fromUcs4(&point, 1);
        if (width == 0) {
            if (column_ > 0) {
                rows_[row_].cells[column_ - 1] += text;
            }
            return;
        }
        if (column_ + width > columns_) {
            if (inPlace_) {
                faults_.append(
                    QStringLiteral("a line redrawn in place wrapped at row %1").arg(row_));
            }
            newRow(true);
        }
        std::vector<QString>& row = rows_[row_].cells;
        if (static_cast<int>(row.size()) < column_ + width) {
            row.resize(column_ + width, QStringLiteral(" "));
        }
        row[column_] = text;
        for (int extra = 1; extra < width; ++extra) {
            row[column_ + extra] = QString(); // the wide character's right half
        }
        column_ += width;
        widest_ = std::max(widest_, column_);
    }

    const int columns_;
    std::vector<Row> rows_;
    int row_ = 0;
    bool inPlace_ = false;
    int column_ = 0;
    int lineFeeds_ = 0;
    int widest_ = 0;
    QStringList faults_;
};
