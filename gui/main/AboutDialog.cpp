// SPDX-License-Identifier: GPL-3.0-or-later
#include "AboutDialog.h"

#include "Version.h"

#include "dorvane/core.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

// The heading uses the title in a bold font 1.6 times the label's default size, so a 10-point font
// becomes 16 points. The details stay selectable so the version text can be copied. OK closes the
// dialog through accept.
TFormAbout::TFormAbout(const QString& title, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFormAbout"));
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("LabelTitle"));
    QFont large = heading->font();
    large.setPointSizeF(large.pointSizeF() * 1.6);
    large.setBold(true);
    heading->setFont(large);
    layout->addWidget(heading);
    auto* text = new QLabel(details(title), this);
    text->setObjectName(QStringLiteral("LabelDetails"));
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setWordWrap(true);
    layout->addWidget(text);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

// The arguments fill the placeholders in order: %1 is the title, %2 the program's version, %3 the
// core library's version text read as UTF-8, and %4 the Qt version that qVersion reports at run
// time.
QString TFormAbout::details(const QString& title) {
    return QStringLiteral("%1\nVersion %2\n\n%3\n\nBuilt on Qt %4, libvips, FFmpeg, SQLite, "
                          "Expat and jemalloc.\nLicensed under the GNU General Public License, "
                          "version 3 or later.")
        .arg(title, Version::text(), QString::fromUtf8(coreGetVersion()),
             QString::fromLatin1(qVersion()));
}
