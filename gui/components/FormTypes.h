// SPDX-License-Identifier: GPL-3.0-or-later
// The file types dialog: one row per readable format, ticked for the accepted
// ones; OK gives the ticked names as a comma text for the setting
// "allowedtypes". Popular formats are bold and first; ticked rows are green.
//
// Controls (object names, for the language section "TFormTypes"): ListTypes
// (columns Name, Description, Extensions, File Type), OK, Cancel, SelectAll,
// SelectNone, SelectPopular, LabelInfo, and BoxPrepare with LabelPrepare,
// which stands in for the list until it is filled on the first showing.
//
// Use: TFormTypes dialog(allowedTypes, window); translate it; exec(); on
// Accepted write dialog.result() to the setting and rebuild the accepted
// extensions (AcceptFilter::build).
#pragma once

#include "components/DialogRunner.h"
#include "components/FileTypes.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QFrame;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TFormTypes : public QDialog {
    Q_OBJECT

public:
    // The list columns.
    enum Column { NameColumn, DescriptionColumn, ExtensionsColumn, FileTypeColumn };

    // `allowedTypes`: the accepted names as a comma text (any case). `formats`:
    // the formats to list, by default the core library's readable ones.
    explicit TFormTypes(const QString& allowedTypes, QWidget* parent = nullptr,
                        QList<FileTypes::Format> formats = FileTypes::libraryFormats());
    ~TFormTypes() override;

    // Fills the list (once; showing the dialog does it by itself).
    void prepare();
    bool prepared() const { return prepared_; }

    // The ticked names as a sorted comma text; valid after OK.
    QString result() const { return result_; }

    // The names of the ticked rows, in list order.
    QStringList tickedNames() const;
    // The names of the rows, in list order.
    QStringList rowNames() const;

    // Tick every row / no row / exactly the popular rows.
    void selectAll();
    void selectNone();
    void selectPopular();

    // How the "no type" error box is shown (default: exec).
    void setMessageRunner(Components::DialogRunner runner) { runner_ = std::move(runner); }

    // The list, for painting checks and tests.
    QTreeWidget* list() const { return list_; }

public slots:
    // The OK rule: with no ticked row shows text 1101 and stays open.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setTicked(QTreeWidgetItem* item, bool ticked);
    void updateColour(QTreeWidgetItem* item);

    QString input_;
    QList<FileTypes::Format> formats_;
    QString result_;
    bool prepared_ = false;
    Components::DialogRunner runner_;

    QTreeWidget* list_;
    QFrame* boxPrepare_;
    QLabel* labelPrepare_;
    QLabel* labelInfo_;
    QPushButton* ok_;
    QPushButton* cancel_;
    QPushButton* selectAll_;
    QPushButton* selectNone_;
    QPushButton* selectPopular_;
};
