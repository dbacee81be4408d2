// SPDX-License-Identifier: GPL-3.0-or-later
// Making the children of a window: each is owned by the Qt parent it is made
// with (or the layout it is added to), never by the caller.
#pragma once

#include <QBoxLayout>
#include <QString>

#include <memory>
#include <utility>

namespace Components {

// A T owned by `parent`, made as T(args..., parent).
template <class T, class Parent, class... Args>
T* makeChild(Parent* parent, Args&&... args) {
    return std::make_unique<T>(std::forward<Args>(args)..., parent).release();
}

// A child with an object name, so that the language document can address it.
template <class T, class Parent, class... Args>
T* makeNamed(Parent* parent, const char* name, Args&&... args) {
    T* child = makeChild<T>(parent, std::forward<Args>(args)...);
    child->setObjectName(QString::fromLatin1(name));
    return child;
}

// A layout L added to `outer`, which owns it.
template <class L>
L* addLayout(QBoxLayout* outer) {
    auto layout = std::make_unique<L>();
    L* added = layout.get();
    outer->addLayout(layout.release());
    return added;
}

} // namespace Components
