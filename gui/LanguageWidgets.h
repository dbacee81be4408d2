// SPDX-License-Identifier: GPL-3.0-or-later
// The widget side of the language support: the entries that put the language
// document's Caption, Hint, Items and Columns onto the common Qt widgets, and
// the message box shown when the built-in document is unusable.
#pragma once

#include "language/LanguageManager.h"
#include "language/TranslationTable.h"

namespace Language {

// A table for the common widgets; a window starts from it and binds its own
// entries after these (later entries win).
//   Caption: the window title of a window, the tab text of a tab page, the
//            text of a label, button or action, the title of a group box or
//            menu.
//   Hint:    the tool tip of a widget or action (and an action's status tip);
//            for a tab page the tab's tool tip.
//   Name:    the accessible name of a widget that shows no caption of its
//            own (what a screen reader calls it).
//   Items:   all items of a combo box or list widget (replaced as a whole).
//   Columns: the header texts of a tree widget or table widget, column by
//            column.
TranslationTable widgetTable();

// Shows the error in a message box with an error icon, then ends the process.
class MessageBoxFailure final : public Failure {
public:
    void showError(const QString& caption, const QString& text) override;
    [[noreturn]] void exitProcess(int code) override;
};

} // namespace Language
