// SPDX-License-Identifier: GPL-3.0-or-later
#include "LanguageWidgets.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <cstdlib>
#include <memory>

namespace Language {

namespace {

// A tab widget keeps its pages in an inner stacked widget.
QTabWidget* tabsOf(const QWidget* page) {
    // A page's parent is the tab widget's inner stack, and that stack's parent must be a
    // QTabWidget; otherwise the result is null.
    const QWidget* stack = page->parentWidget();
    return stack != nullptr ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr;
}

void replaceBoxItems(QComboBox* box, const QStringList& items) {
    box->clear();
    box->addItems(items);
}

void replaceListItems(QListWidget* list, const QStringList& items) {
    list->clear();
    list->addItems(items);
}

} // namespace

TranslationTable widgetTable() {
    TranslationTable table;
    // A tab page's caption becomes its tab label and a top-level window's caption its title; any
    // other plain widget gets nothing from this entry.
    table.text<QWidget>(QStringLiteral("Caption"), [](QWidget* w, const QString& s) {
        if (QTabWidget* tabs = tabsOf(w)) {
            tabs->setTabText(tabs->indexOf(w), s);
        } else if (w->isWindow()) {
            w->setWindowTitle(s);
        }
    });
    table.text<QLabel>(QStringLiteral("Caption"), &QLabel::setText);
    table.text<QAbstractButton>(QStringLiteral("Caption"), &QAbstractButton::setText);
    table.text<QGroupBox>(QStringLiteral("Caption"), &QGroupBox::setTitle);
    table.text<QMenu>(QStringLiteral("Caption"), &QMenu::setTitle);
    table.text<QAction>(QStringLiteral("Caption"), &QAction::setText);

    // A tab page's hint becomes the tab's tooltip rather than the page's own tooltip.
    table.text<QWidget>(QStringLiteral("Hint"), [](QWidget* w, const QString& s) {
        if (QTabWidget* tabs = tabsOf(w)) {
            tabs->setTabToolTip(tabs->indexOf(w), s);
        } else {
            w->setToolTip(s);
        }
    });
    // An action's hint serves both as its tooltip and as its status bar text.
    table.text<QAction>(QStringLiteral("Hint"), [](QAction* a, const QString& s) {
        a->setToolTip(s);
        a->setStatusTip(s);
    });

    table.text<QWidget>(QStringLiteral("Name"), &QWidget::setAccessibleName);

    // The whole item list is cleared and refilled, so the current selection is reset.
    table.list<QComboBox>(QStringLiteral("Items"), &QComboBox::count, &replaceBoxItems);
    table.list<QListWidget>(QStringLiteral("Items"), &QListWidget::count, &replaceListItems);

    // Columns are set one at a time by index; a tree widget always has a header item to write
    // into.
    table.items<QTreeWidget>(QStringLiteral("Columns"), &QTreeWidget::columnCount,
                             [](QTreeWidget* tree, qsizetype i, const QString& s) {
                                 tree->headerItem()->setText(int(i), s);
                             });
    table.items<QTableWidget>(QStringLiteral("Columns"), &QTableWidget::columnCount,
                              [](QTableWidget* grid, qsizetype i, const QString& s) {
                                  // A table has no header item for a column until one is set, so a
                                  // missing one is created here.
                                  if (QTableWidgetItem* item = grid->horizontalHeaderItem(int(i))) {
                                      item->setText(s);
                                  } else {
                                      // The table takes ownership of the header item.
                                      grid->setHorizontalHeaderItem(
                                          int(i), std::make_unique<QTableWidgetItem>(s).release());
                                  }
                              });
    return table;
}

// A modal box with no parent window; it returns once the person closes it.
void MessageBoxFailure::showError(const QString& caption, const QString& text) {
    QMessageBox::critical(nullptr, caption, text);
}

// std::exit runs atexit handlers and static destructors but does not unwind the stack.
void MessageBoxFailure::exitProcess(int code) {
    std::exit(code);
}

} // namespace Language
