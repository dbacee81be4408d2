// SPDX-License-Identifier: GPL-3.0-or-later
// The log book "Verboser": a read-only text box whose lines are only ever
// appended, each starting with its "[%H:%M:%S] " stamp. Plain text blocks
// keep appending cheap however long the log grows.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QStringList>

class TLogBook : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit TLogBook(QWidget* parent = nullptr);

    // Appends a line that already carries its stamp (from the message channel).
    void appendLine(const QString& stampedLine);
    // Stamps `text` with the current time and appends it (main-thread lines).
    void log(const QString& text);

    // The lines, in order.
    QStringList lines() const;

protected:
    // With the focus, a border in the highlight colour.
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    static constexpr int FocusBorder = 2;
};
