// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusLine.h"

#include "ColumnText.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>

namespace Cli {

namespace {

// The parts of the line in the order shown.
enum Part { Stage, Bar, Percent, Count, Rate, Left, Detail, PartCount };

// Given up in this order when the terminal is too narrow for all of them:
// the figures that answer "how far, how long" go last.
constexpr std::array<Part, PartCount> givenUp{Detail, Rate, Bar, Stage, Count, Left, Percent};

// The bar's width does not depend on the file name, so that it keeps its
// place while the names go by.
constexpr int barMinimum = 10;
constexpr int barMaximum = 22;
constexpr int stageMinimum = 10;
constexpr int detailMinimum = 12;

struct Piece {
    bool present = false;
    QString text; // fixed parts; the full text of flexible ones
    int minimum = 0;
    int width = 0;
};

// The count inside a stage text ("Processed File (12 of 40):") says what the
// line's own count says, and lags behind it: it is left out.
QString withoutCount(QString stage) {
    static const QRegularExpression count(QStringLiteral("\\s*\\([^()]*\\d[^()]*\\)"));
    return stage.remove(count).trimmed();
}

QString withoutColon(QString text) {
    text = text.trimmed();
    while (text.endsWith(QLatin1Char(':'))) {
        text.chop(1);
        text = text.trimmed();
    }
    return text;
}

QString barText(int width, std::int64_t permille) {
    const int inner = std::max(width - 2, 0);
    const int filled = static_cast<int>(permille * inner / 1000);
    return QLatin1Char('[') + QString(filled, QLatin1Char('#')) +
           QString(inner - filled, QLatin1Char('-')) + QLatin1Char(']');
}

} // namespace

QString rateText(double perSecond) {
    if (perSecond < 9.95) {
        return QString::number(perSecond, 'f', 1);
    }
    return QString::number(std::llround(perSecond));
}

QString durationText(double seconds) {
    constexpr long long most = 99LL * 3600 + 59 * 60 + 59;
    const long long whole = std::llround(std::ceil(std::max(seconds, 0.0)));
    const long long shown = std::min(whole, most);
    const long long hours = shown / 3600;
    const long long minutes = shown / 60 % 60;
    const QString secondsText = QStringLiteral("%1").arg(shown % 60, 2, 10, QLatin1Char('0'));
    QString text = hours > 0 ? QStringLiteral("%1:%2:%3")
                                   .arg(hours)
                                   .arg(minutes, 2, 10, QLatin1Char('0'))
                                   .arg(secondsText)
                             : QStringLiteral("%1:%2").arg(minutes).arg(secondsText);
    if (whole > most) {
        text += QLatin1Char('+');
    }
    return text;
}

StatusLine::StatusLine(std::FILE* out, int columns, Now now)
    : out_(out), columns_(columns), now_(std::move(now)) {
    rate_.restart(0, now_());
}

StatusLine::~StatusLine() {
    clear();
}

void StatusLine::setColumns(int columns) {
    if (columns != columns_) {
        columns_ = columns;
        update();
    }
}

void StatusLine::setBusy(const QString& text) {
    QString flat = text;
    flat.replace(QLatin1Char('\t'), QLatin1Char(' '));
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]+"));
    QStringList lines;
    for (const QString& line : flat.split(lineBreaks, Qt::SkipEmptyParts)) {
        const QString shown = printableText(line).trimmed();
        if (!shown.isEmpty()) {
            lines.append(shown);
        }
    }
    stage_ = lines.isEmpty() ? QString() : withoutColon(lines.takeFirst());
    detail_ = lines.join(QLatin1Char(' '));
    update();
}

void StatusLine::reset(std::int64_t maximum) {
    // The busy text said what the stage before did; a stage that names
    // itself does so after its reset.
    stage_.clear();
    detail_.clear();
    maximum_ = std::max<std::int64_t>(maximum, 0);
    position_ = 0;
    rate_.restart(0, now_());
    update();
}

void StatusLine::step(std::int64_t amount, bool advance) {
    position_ = advance ? position_ + (amount != 0 ? amount : 1) : amount;
    rate_.record(position_, now_());
    update();
}

void StatusLine::clear() {
    if (visible_) {
        std::fputs("\r\033[K", out_);
        std::fflush(out_);
        visible_ = false;
        pending_ = !finished_;
    }
}

void StatusLine::update() {
    if (finished_) {
        return;
    }
    const Clock::time_point now = now_();
    const QString line = text();
    if (line.isEmpty()) {
        clear();
        pending_ = false;
        return;
    }
    if (visible_ && line == shown_) {
        pending_ = false;
        return;
    }
    if (drawn_ && now - lastDraw_ < redrawEvery) {
        pending_ = true;
        return;
    }
    draw(line);
    lastDraw_ = now;
}

void StatusLine::finish() {
    clear();
    finished_ = true;
    pending_ = false;
}

void StatusLine::draw(const QString& line) {
    const QByteArray bytes = '\r' + line.toUtf8() + "\033[K";
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), out_);
    std::fflush(out_);
    shown_ = line;
    visible_ = true;
    drawn_ = true;
    pending_ = false;
}

QString StatusLine::text() const {
    const Clock::time_point now = now_();
    const int budget = std::max(columns_ - 1, 1);
    const bool counted = maximum_ > 0;
    const std::int64_t position = std::clamp<std::int64_t>(position_, 0, maximum_);
    const std::int64_t permille = counted ? position * 1000 / maximum_ : 0;

    std::array<Piece, PartCount> pieces{};
    const auto fixed = [&](Part part, const QString& text) {
        pieces[part] = {true, text, columnsOf(text), columnsOf(text)};
    };
    const auto flexible = [&](Part part, const QString& text, int minimum) {
        const int full = columnsOf(text);
        pieces[part] = {!text.isEmpty(), text, std::min(full, minimum), std::min(full, minimum)};
    };
    flexible(Stage, counted ? withoutCount(stage_) : stage_, stageMinimum);
    flexible(Detail, detail_, detailMinimum);
    if (counted) {
        pieces[Bar] = {true, QString(), barMinimum, barMinimum};
        fixed(Percent, QString::number(static_cast<double>(permille) / 10.0, 'f', 1)
                           .append(QLatin1Char('%'))
                           .rightJustified(6));
        const QString most = QString::number(maximum_);
        fixed(Count,
              QString::number(position).rightJustified(most.size()) + QLatin1Char('/') + most);
        // A speed in files makes sense while the stage names a file.
        if (const auto speed = rate_.perSecond(now); speed && !detail_.isEmpty()) {
            fixed(Rate, rateText(*speed) + QStringLiteral(" files/s"));
        }
        if (const auto left = rate_.secondsLeft(maximum_ - position, now)) {
            fixed(Left, durationText(*left) + QStringLiteral(" left"));
        }
    }

    const auto used = [&] {
        int total = 0;
        int count = 0;
        for (const Piece& piece : pieces) {
            if (piece.present) {
                total += piece.width;
                ++count;
            }
        }
        return total + std::max(count - 1, 0); // one space between parts
    };
    for (const Part part : givenUp) {
        if (used() <= budget) {
            break;
        }
        if (part != Percent) {
            pieces[part].present = false;
        }
    }
    // What is left goes to the stage's full name, the bar, then the file
    // name.
    const auto grow = [&](Part part, int upTo) {
        Piece& piece = pieces[part];
        if (piece.present && piece.width < upTo) {
            piece.width += std::min(upTo - piece.width, std::max(budget - used(), 0));
        }
    };
    grow(Stage, columnsOf(pieces[Stage].text));
    grow(Bar, barMaximum);
    grow(Detail, columnsOf(pieces[Detail].text));

    QStringList parts;
    for (int part = 0; part < PartCount; ++part) {
        const Piece& piece = pieces[part];
        if (!piece.present) {
            continue;
        }
        switch (part) {
        case Stage:
            parts.append(shortenedAtEnd(piece.text, piece.width));
            break;
        case Bar:
            parts.append(barText(piece.width, permille));
            break;
        case Detail:
            parts.append(shortenedInMiddle(piece.text, piece.width));
            break;
        default:
            parts.append(piece.text);
        }
    }
    // Only the percentage is left and even that does not fit.
    return shortenedAtEnd(parts.join(QLatin1Char(' ')), budget);
}

} // namespace Cli
