// SPDX-License-Identifier: GPL-3.0-or-later
// The dorvane program: the data directory, "--uninstall", the language, the
// main window and the event loop.
#include "DorvaneApplication.h"
#include "HintListener.h"
#include "StartArguments.h"
#include "TFormMain.h"
#include "Version.h"

#include "LanguageWidgets.h"
#include "cache/DataDirectory.h"
#include "cache/Uninstall.h"
#include "language/LanguageScope.h"

#include <QDir>
#include <QIcon>
#include <QMessageBox>

#include <cstdio>

namespace {

// The targets are listed before FileOps::uninstall runs and printed after it. The function returns
// 0 once uninstall returns; a throw from it reaches main's handler instead.
int uninstall() {
    const QStringList targets =
        DataDirectory::uninstallTargets(DataDirectory::Environment::system(), QDir::currentPath());
    FileOps::uninstall();
    for (const QString& target : targets) {
        std::printf("dorvane: moved to the trash: %s\n", qUtf8Printable(target));
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Relative folders on the command line mean the folder we were started in.
    const QString startDirectory = QDir::currentPath();
    DorvaneApplication application(argc, argv);
    application.setApplicationName(QStringLiteral("dorvane"));
    application.setApplicationVersion(Version::text());
    application.setDesktopFileName(QStringLiteral("dorvane"));
    // The icon theme's "dorvane" icon is used first; the two bundled sizes are used when the theme
    // has none.
    QIcon bundled;
    bundled.addFile(QStringLiteral(":/icons/dorvane-48.png"));
    bundled.addFile(QStringLiteral(":/icons/dorvane-128.png"));
    application.setWindowIcon(QIcon::fromTheme(QStringLiteral("dorvane"), bundled));

    try {
        // When "--uninstall" is given, main returns after this, before the language, the hint
        // listener or the window are set up.
        DataDirectory::selectDataDirectory();
        const StartArguments arguments =
            parseStartArguments(application.arguments().mid(1), startDirectory);
        if (arguments.uninstall) {
            return uninstall();
        }

        Language::MessageBoxFailure languageFailure;
        // The language scope is declared before the window, so it outlives the window. A failure
        // to load the language is shown in a message box.
        const LanguageScope language(languageFailure);
        installHintListener(application);

        TFormMain window(TFormMain::Setup{});
        window.show();
        // The folders are added only after the window is shown.
        window.addFolders(arguments.folders);
        return application.exec();
    } catch (const std::exception& failure) {
        QMessageBox::critical(nullptr, Version::applicationTitle(),
                              DorvaneApplication::failureText(failure));
        return 1;
    }
}
