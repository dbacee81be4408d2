// SPDX-License-Identifier: GPL-3.0-or-later
// The compare window for the screenshots: one candidate, several with the
// strip, the full-size mode, and the two kinds of hint window.
#include "screenshots_compare.h"

#include "screenshot_file.h"

#include "HintListener.h"
#include "LanguageWidgets.h"
#include "compare/CompareHost.h"
#include "compare/TFormCompareImages.h"
#include "review/HintWindows.h"
#include "review/THintListener.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <deque>

namespace {

// The compare window changes nothing here: every request goes nowhere.
class QuietCompareHost : public CompareHost {
public:
    void inform(const QString&) override {}
    void logLine(const QString&) override {}
    void openFile(const OpenFileRequest&) override {}
    // Only errors leave a trace: the message goes to stderr and rendering carries on, so one error
    // does not stop the other screenshots.
    void reportError(const Threads::Exception& error) override {
        std::fprintf(stderr, "%s\n", qUtf8Printable(error.message()));
    }
};

// Waits until both sides show their dimensions: the thumbnails are in.
void waitForThumbnails(TFormCompareImages& window) {
    // A side counts as loaded once its dimensions label holds any text; the label is looked up by
    // object name on every poll.
    const auto shown = [&window](const char* name) {
        return !window.findChild<QLabel*>(QString::fromLatin1(name))->text().isEmpty();
    };
    // qWaitFor keeps processing events between polls for up to 10000 ms; on timeout only a message
    // is printed, and the screenshot is then taken of whatever the window shows.
    if (!QTest::qWaitFor([&] { return shown("ValueDimensions1") && shown("ValueDimensions2"); },
                         10000)) {
        std::fprintf(stderr, "the thumbnails did not come\n");
    }
    QTest::qWait(300); // the checksums and the strip's previews
}

// A photograph scaled up, as a camera's picture larger than the view.
QString largeCopy(const QString& source, const QString& target, QSize size) {
    // IgnoreAspectRatio makes the result exactly the requested size, e.g. {3000, 2000} gives
    // 3000×2000 whatever the photo's own proportions.
    QImage image(source);
    image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(target, "JPEG", 90);
    return target;
}

// Copies test pictures into the temporary folder and keeps a TMatrix for each; a deque is used
// because emplace_back leaves references to earlier elements valid, and those references are taken
// as candidate pointers while more entries are still being added.
class Group {
public:
    // Only a reference to the folder is kept, so the folder must outlive the group, as it does in
    // renderCompareWindows where it is declared first.
    explicit Group(const QTemporaryDir& folder) : folder_(folder) {}

    // The copy carries the given name, and that path, not the test data file, is what the entry
    // points to.
    TMatrix& add(const QString& source, const QString& name) {
        const QString path = folder_.filePath(name);
        QFile::copy(QStringLiteral(DORVANE_TEST_DATA "/") + source, path);
        return entry(path);
    }
    TMatrix& entry(const QString& path) {
        TMatrix& added = entries_.emplace_back();
        added.setPath(path);
        added.valid = 1;
        return added;
    }

private:
    const QTemporaryDir& folder_;
    std::deque<TMatrix> entries_;
};

// Shows one compare window for first against candidates and saves it under name; full adds the
// scrolled full-size view, hints adds the two hint screenshots; returns false if any screenshot
// failed or a hint did not appear.
bool renderWindow(const QString& name, const QString& output, const CompareOptions& options,
                  TMatrix& first, const TMResList& candidates, bool full, bool hints) {
    // host is declared before window, so it is destroyed after the window it is passed to.
    QuietCompareHost host;
    TFormCompareImages window(host, options, first, candidates);
    // Translated before show, so the first exposed frame is already in the current language.
    TLanguageManager::instance()->translate(&window, Language::widgetTable());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "the compare window was not shown\n");
    }
    waitForThumbnails(window);
    // After switching to full size, the view is scrolled a third of the way down and halfway
    // across, e.g. a vertical maximum of 900 gives 300, so the shot shows the middle of the
    // enlarged picture rather than its corner.
    if (full) {
        window.findChild<QPushButton*>(QStringLiteral("ButtonFull"))->click();
        auto* scroll = window.findChild<QScrollArea*>(QStringLiteral("ScrollBox1"));
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum() / 3);
        scroll->horizontalScrollBar()->setValue(scroll->horizontalScrollBar()->maximum() / 2);
    }
    bool ok = saveScreenshot(window, output, name);
    if (hints) {
        // The file hint of the left picture, then the base hint of a button.
        const std::pair<const char*, const char*> pointed[] = {
            {"Small1", "hint-file-"},
            {"ButtonDelete2", "hint-base-"},
        };
        for (const auto& [control, prefix] : pointed) {
            auto* widget = window.findChild<QWidget*>(QString::fromLatin1(control));
            // A ToolTip help event at (20, 20) inside the control is what Qt sends on hover;
            // sending it directly brings up the hint without moving the real mouse.
            QHelpEvent help(QEvent::ToolTip, QPoint(20, 20), widget->mapToGlobal(QPoint(20, 20)));
            QCoreApplication::sendEvent(widget, &help);
            // Lets the hint window be created and shown before the top-level widgets are searched.
            QCoreApplication::processEvents();
            TBaseHint* hint = nullptr;
            // Any visible TBaseHint top-level counts; if several are visible, the last one listed
            // wins.
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* shown = qobject_cast<TBaseHint*>(top); shown && shown->isVisible()) {
                    hint = shown;
                }
            }
            // A missing hint fails the run, but the remaining controls are still tried.
            if (hint == nullptr) {
                std::fprintf(stderr, "no hint for %s\n", control);
                ok = false;
                continue;
            }
            // saveScreenshot is on the left of && so it still runs when ok is already false.
            ok = saveScreenshot(*hint, output,
                                // "compare-dark-en" gives "hint-file-dark-en".
                                QString::fromLatin1(prefix) + name.section(u'-', 1)) &&
                 ok;
            // Hidden again so the next control's lookup cannot pick up this hint.
            hint->hide();
        }
    }
    window.hide();
    return ok;
}

} // namespace

// Renders three windows from the same copied pictures: one candidate with its hints, three
// candidates for the strip, and the full-size view of two enlarged copies; each render runs even
// after an earlier one failed.
bool renderCompareWindows(const QString& suffix, const QString& output,
                          const CompareOptions& options) {
    // The listener is installed only when the application has none as a child yet, so calling this
    // again for another suffix does not add a second one.
    if (THintListener* listener = qApp->findChild<THintListener*>(); listener == nullptr) {
        installHintListener(*qApp);
    }
    // The copies live in this folder, which is removed with its contents when the function
    // returns.
    QTemporaryDir folder;
    Group group(folder);
    // The copies are renamed to names with quotes, an en dash, an umlaut and parentheses; those
    // paths are what the windows get.
    TMatrix& first =
        group.add(QStringLiteral("photo-aqua.jpg"), QStringLiteral("Holiday \"beach\" 2023.jpg"));
    TMatrix& garden =
        group.add(QStringLiteral("photo-garden.jpg"), QStringLiteral("Garten – Sommer.jpg"));
    // copy is made from the same photograph as first.
    TMatrix& copy =
        group.add(QStringLiteral("photo-aqua.jpg"), QStringLiteral("IMG_2041 (copy).jpg"));
    TMatrix& bird =
        group.add(QStringLiteral("photo-lady-bird.jpg"), QStringLiteral("Marienkäfer.jpg"));
    bool ok = renderWindow(QStringLiteral("compare-") + suffix, output, options, first,
                           {{&garden, 12}}, false, true);
    ok = renderWindow(QStringLiteral("compare-strip-") + suffix, output, options, first,
                      {{&copy, 0}, {&garden, 12}, {&bird, 31}}, false, false) &&
         ok;

    // Both large copies come from the same photo at 3000×2000 and 2400×1600, so the full-size view
    // has room to scroll.
    TMatrix& big =
        group.entry(largeCopy(QStringLiteral(DORVANE_TEST_DATA "/photo-aqua.jpg"),
                              folder.filePath(QStringLiteral("DSC_0001.jpg")), {3000, 2000}));
    TMatrix& bigger =
        group.entry(largeCopy(QStringLiteral(DORVANE_TEST_DATA "/photo-aqua.jpg"),
                              folder.filePath(QStringLiteral("DSC_0001-edit.jpg")), {2400, 1600}));
    ok = renderWindow(QStringLiteral("compare-full-") + suffix, output, options, big,
                      {{&bigger, 3}}, true, false) &&
         ok;
    return ok;
}
