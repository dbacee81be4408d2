// SPDX-License-Identifier: GPL-3.0-or-later
#include "LanguageMenu.h"

#include "language/LanguageManager.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace Language {

void fillLanguageMenu(TLanguageManager& manager, QMenu* menu) {
    menu->clear();
    const QPointer<TLanguageManager> guard(&manager);
    const QStringList names = manager.names();
    for (const QString& name : names) {
        // A name is shown as it is: an ampersand is no accelerator mark here.
        QString caption = name;
        caption.replace(u'&', QStringLiteral("&&"));
        QAction* entry = menu->addAction(caption);
        entry->setCheckable(true);
        entry->setChecked(manager.language(name) == manager.currentLanguage());
        // Queued: rebuilding the menu deletes the entry whose signal is being
        // delivered, so the work waits until the activation has finished.
        QObject::connect(
            entry, &QAction::triggered, menu,
            [guard, menu, name] {
                if (guard.isNull()) {
                    return;
                }
                guard->setLanguage(name);
                fillLanguageMenu(*guard, menu);
            },
            Qt::QueuedConnection);
    }
}

} // namespace Language
