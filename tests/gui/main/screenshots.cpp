// SPDX-License-Identifier: GPL-3.0-or-later
// Renders the main window (idle, busy, with a hint, with information), the file types dialog,
// the drive dialog, the compare window (one candidate, several, full size) and both hint windows
// in English and German, on a light and on a dark palette, into PNG files, for a person to look
// at. Run under a display (scripts/screenshot.sh uses Xvfb):
//   dorvane_screenshots OUTPUT_DIRECTORY
#include "DorvaneApplication.h"
#include "TFormMain.h"
#include "screenshot_file.h"
#include "screenshots_compare.h"

#include "LanguageWidgets.h"
#include "cache/Drives.h"
#include "cache/SQLite.h"
#include "components/FormRechooseDrive.h"
#include "components/FormTypes.h"
#include "components/TaskbarList.h"
#include "language/LanguageManager.h"
#include "language/Text.h"
#include "language/TextIds.h"
#include "search/AcceptFilter.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <cstdio>

namespace {

// Nothing in a screenshot waits for a person.
class QuietDialogs : public Dialogs {
public:
    void information(QWidget*, const QString&, const QString&) override {}
    void error(QWidget*, const QString& caption, const QString& text) override {
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(caption), qUtf8Printable(text));
    }
    bool question(QWidget*, const QString&, const QString&, bool) override { return false; }
    int runDialog(QDialog&) override { return QDialog::Rejected; }
    bool openUrl(const QUrl&) override { return true; }
};

class Failure : public Language::Failure {
public:
    void showError(const QString& caption, const QString& text) override {
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(caption), qUtf8Printable(text));
    }
    void exitProcess(int code) override { std::exit(code); }
};

void show(QWidget& widget) {
    widget.show();
    if (!QTest::qWaitForWindowExposed(&widget)) {
        std::fprintf(stderr, "%s was not shown\n", widget.metaObject()->className());
    }
    QCoreApplication::processEvents();
}

// A data directory with a few folders on the list, as after some use.
void prepare(const QTemporaryDir& data, const QTemporaryDir& pictures) {
    QStringList folders;
    for (const QString& name :
         {QStringLiteral("Pictures/Holidays 2023"), QStringLiteral("Pictures/Family"),
          QStringLiteral("Phone Camera")}) {
        const QString path = pictures.filePath(name);
        QDir().mkpath(path);
        folders << QStringLiteral("\"%1\"").arg(path);
    }
    QFile file(data.filePath(QStringLiteral("dorvane.ini")));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QStringLiteral("[config]\nlistautoload=1\nlistautoloadlist=%1\n")
                       .arg(folders.join(u','))
                       .toUtf8());
    }
}

bool render(const QString& language, const QString& suffix, const QString& output,
            QuietDialogs& dialogs) {
    TLanguageManager::instance()->setLanguage(language);
    QTemporaryDir data;
    QTemporaryDir program;
    QTemporaryDir pictures;
    prepare(data, pictures);
    TFormMain::Setup setup;
    setup.dataDirectory = data.path();
    setup.programDirectory = program.path();
    setup.dialogs = &dialogs;
    TFormMain window(setup);
    show(window);
    bool ok = saveScreenshot(window, output, QStringLiteral("main-idle-") + suffix);

    // A hint over the settings page, as when pointing at a control.
    auto* control = window.findChild<QCheckBox*>(QStringLiteral("CheckPriority"));
    const QPointF inside(4, 4);
    QEnterEvent enter(inside, control->mapTo(&window, inside), control->mapToGlobal(inside));
    QCoreApplication::sendEvent(control, &enter);
    ok = saveScreenshot(window, output, QStringLiteral("main-hint-") + suffix) && ok;
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(control, &leave);

    // Busy in the middle of a search, on the page with the longest tab text.
    window.searchStarted();
    window.findChild<QTabWidget*>(QStringLiteral("PageControlSettings"))->setCurrentIndex(1);
    window.setBusyText(fillIn(languageText(TextId::ReadingDirectory),
                              {pictures.filePath(QStringLiteral("Pictures/Holidays 2023"))}));
    auto* progress = window.findChild<QProgressBar*>(QStringLiteral("Progress"));
    progress->setRange(0, 240);
    progress->setValue(97);
    window.refreshStatus();
    ok = saveScreenshot(window, output, QStringLiteral("main-busy-") + suffix) && ok;
    // The information panel, as the review's automatic deletion shows it.
    window.inform(languageText(305));
    ok = saveScreenshot(window, output, QStringLiteral("main-info-") + suffix) && ok;
    window.hideInformation();
    window.setBusyText(QString());
    window.searchFinished(true, QString());

    TFormTypes types(AcceptFilter::PopularTypes, &window);
    TLanguageManager::instance()->translate(&types, Language::widgetTable());
    show(types);
    types.prepare();
    ok = saveScreenshot(types, output, QStringLiteral("types-") + suffix) && ok;
    types.hide();

    Datastore::Drives drives;
    TFormRechooseDrive drive(QStringLiteral("4f3a21c9|holiday disk"), drives.volumes(), &window);
    TLanguageManager::instance()->translate(&drive, Language::widgetTable());
    show(drive);
    ok = saveScreenshot(drive, output, QStringLiteral("drive-") + suffix) && ok;
    drive.hide();
    // The compare window with the rules as this window has them.
    CompareOptions options;
    options.ruleCodes = window.ruleOrder();
    options.ruleTexts = window.ruleTexts();
    return renderCompareWindows(suffix, output, options) && ok;
}

// A dark desktop palette, as dark themes of the common desktops set it.
QPalette darkPalette() {
    QPalette dark;
    const QColor window(49, 54, 59);
    const QColor text(239, 240, 241);
    const QColor disabled(127, 140, 141);
    dark.setColor(QPalette::Window, window);
    dark.setColor(QPalette::WindowText, text);
    dark.setColor(QPalette::Base, QColor(35, 38, 41));
    dark.setColor(QPalette::AlternateBase, QColor(42, 46, 50));
    dark.setColor(QPalette::ToolTipBase, QColor(49, 54, 59));
    dark.setColor(QPalette::ToolTipText, text);
    dark.setColor(QPalette::Text, text);
    dark.setColor(QPalette::Button, window);
    dark.setColor(QPalette::ButtonText, text);
    dark.setColor(QPalette::BrightText, QColor(255, 80, 80));
    dark.setColor(QPalette::Light, QColor(70, 76, 82));
    dark.setColor(QPalette::Midlight, QColor(60, 65, 70));
    dark.setColor(QPalette::Mid, QColor(40, 44, 48));
    dark.setColor(QPalette::Dark, QColor(25, 27, 30));
    dark.setColor(QPalette::Shadow, QColor(0, 0, 0));
    dark.setColor(QPalette::Highlight, QColor(61, 174, 233));
    dark.setColor(QPalette::HighlightedText, QColor(252, 252, 252));
    dark.setColor(QPalette::Link, QColor(41, 128, 185));
    dark.setColor(QPalette::PlaceholderText, disabled);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        dark.setColor(QPalette::Disabled, role, disabled);
    }
    return dark;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: dorvane_screenshots OUTPUT_DIRECTORY\n");
        return 2;
    }
    const QString output = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(output);
    // The settings and cache live in temporary folders, never the person's.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral("config")).toUtf8());

    SQLite::SqliteAlloc::install();
    DorvaneApplication application(argc, argv);
    Failure failure;
    TLanguageManager manager(TLanguageManager::resource(), QLocale(QLocale::English), failure);
    TLanguageManager::setInstance(&manager);
    QuietDialogs dialogs;
    bool ok = render(QStringLiteral("English"), QStringLiteral("en"), output, dialogs);
    ok = render(QStringLiteral("German"), QStringLiteral("de"), output, dialogs) && ok;
    // The same windows on a dark desktop.
    const QPalette light = QApplication::palette();
    QApplication::setPalette(darkPalette());
    QToolTip::setPalette(darkPalette());
    ok = render(QStringLiteral("English"), QStringLiteral("dark-en"), output, dialogs) && ok;
    ok = render(QStringLiteral("German"), QStringLiteral("dark-de"), output, dialogs) && ok;
    QApplication::setPalette(light);
    TLanguageManager::setInstance(nullptr);
    return ok ? 0 : 1;
}
