// SPDX-License-Identifier: GPL-3.0-or-later
// A window as an assistive technology sees it: its accessibility tree walked
// from the window's interface, each visible node with its role, name and
// state, so that a test can ask which controls a screen reader could not
// name.
#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

namespace AccessibleTree {

struct Node {
    QString path; // object names (or roles) from the window down, for messages
    QAccessible::Role role = QAccessible::NoRole;
    QString name; // its own name, else the name of the label that labels it
    QString description;
    bool focusable = false;
    QObject* object = nullptr;
};

inline QString label(QAccessibleInterface* node) {
    if (QObject* object = node->object(); object != nullptr && !object->objectName().isEmpty()) {
        return object->objectName();
    }
    return QStringLiteral("role %1").arg(int(node->role()));
}

// What a screen reader says for node: its name, or (as for a combo box,
// which Qt names by its current entry on Linux) the text of its label.
inline QString nameOrLabel(QAccessibleInterface* node) {
    const QString own = node->text(QAccessible::Name);
    if (!own.trimmed().isEmpty()) {
        return own;
    }
    const auto labels = node->relations(QAccessible::Label);
    for (const auto& [label, relation] : labels) {
        if (label != nullptr && !label->text(QAccessible::Name).trimmed().isEmpty()) {
            return label->text(QAccessible::Name);
        }
    }
    return {};
}

inline void walk(QAccessibleInterface* node, const QString& path, std::vector<Node>& out,
                 int depth = 0) {
    // Deep enough for any window; a cycle in a broken tree must not hang the test.
    if (node == nullptr || !node->isValid() || depth > 40) {
        return;
    }
    const QAccessible::State state = node->state();
    if (state.invisible || state.offscreen) {
        return;
    }
    out.push_back({path, node->role(), nameOrLabel(node), node->text(QAccessible::Description),
                   bool(state.focusable), node->object()});
    for (int index = 0; index < node->childCount(); ++index) {
        QAccessibleInterface* child = node->child(index);
        if (child != nullptr) {
            walk(child, path + u'/' + label(child), out, depth + 1);
        }
    }
}

// Every visible node below (and including) the window.
inline std::vector<Node> nodes(QWidget* window) {
    std::vector<Node> out;
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
    walk(root, label(root), out);
    return out;
}

// The roles a person acts on or reads as a picture: each needs a name even
// when it does not take the focus (a picture-only control, an icon, a marker).
inline bool actsOrShows(QAccessible::Role role) {
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ComboBox:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::PageTab:
    case QAccessible::ListItem:
    case QAccessible::TreeItem:
    case QAccessible::Cell:
    case QAccessible::Graphic:
    case QAccessible::EditableText:
        return true;
    default:
        return false;
    }
}

// The paths of the visible nodes that take the focus or are acted on, and
// have no name.
inline QStringList unnamed(QWidget* window) {
    QStringList missing;
    for (const Node& node : nodes(window)) {
        if ((node.focusable || actsOrShows(node.role)) && node.name.trimmed().isEmpty()) {
            missing << node.path + QStringLiteral(" (role %1)").arg(int(node.role));
        }
    }
    return missing;
}

// The name a screen reader reads for object (empty when it has no interface).
inline QString nameOf(QObject* object) {
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(object);
    return node != nullptr ? node->text(QAccessible::Name) : QString();
}

} // namespace AccessibleTree
