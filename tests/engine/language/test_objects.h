// SPDX-License-Identifier: GPL-3.0-or-later
// Small objects the language tests translate.
#pragma once

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QObject>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <QTreeWidget>

namespace tabletest {

// A plain QObject with properties of every kind the table reads by type.
class Target : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString caption MEMBER caption)
    Q_PROPERTY(QStringList lines MEMBER lines)
    Q_PROPERTY(int width MEMBER width)
    Q_PROPERTY(double ratio MEMBER ratio)
    Q_PROPERTY(bool flag MEMBER flag)
    Q_PROPERTY(QString fixed READ fixedText CONSTANT)

public:
    QString fixedText() const { return QStringLiteral("fixed"); }
    QString caption;
    QStringList lines{"1", "2", "3"};
    int width = 7;
    double ratio = 0.25;
    bool flag = false;
};

} // namespace tabletest

namespace testforms {

// Stands in for the compare window: the section is chosen by the class name,
// without its namespace.
class TFormCompareImages : public QWidget {
    Q_OBJECT

public:
    TFormCompareImages() {
        setObjectName("FormCompareImages");
        setWindowTitle("design");
        group.setParent(this);
        group.setObjectName("GroupFile1");
        labelSize.setParent(&group);
        labelSize.setObjectName("LabelFileF1");
        next.setParent(this);
        next.setObjectName("ButtonNext");
        next.setToolTip("design hint");
        comp.setParent(this);
        comp.setObjectName("LabelCompD");
        popup.setParent(this, popup.windowFlags());
        popup.setObjectName("CtxPopup");
        ctxDelete.setParent(this);
        ctxDelete.setObjectName("CtxDelete");
        popup.addAction(&ctxDelete);
        sao.setParent(this);
        sao.setObjectName("SAO");
        sao.addItems({"1", "2", "3", "4", "5"});
        rules.setParent(this);
        rules.setObjectName("Rules");
        rules.addItems({"1", "2", "3", "4", "5"});
        types.setParent(this);
        types.setObjectName("ListTypes");
        types.setHeaderLabels({"c1", "c2", "c3"});
        tabs.setParent(this);
        tabSearch.setObjectName("TabSearch");
        tabs.addTab(&tabSearch, "design");
        labelSize.setText("design");
        next.setText("design");
        comp.setText("design");
        popup.setTitle("design");
        ctxDelete.setText("design");
    }

    // Members, not owned children: a parent is declared before its children,
    // so every child goes first.
    QGroupBox group;
    QLabel labelSize;
    QPushButton next;
    QLabel comp;
    QMenu popup;
    QAction ctxDelete;
    QComboBox sao;
    QListWidget rules;
    QTreeWidget types;
    QTabWidget tabs;
    QWidget tabSearch;
};

} // namespace testforms
