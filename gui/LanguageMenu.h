// SPDX-License-Identifier: GPL-3.0-or-later
// The language menu: one checkable entry per language of the manager.
#pragma once

class QMenu;
class TLanguageManager;

namespace Language {

// Replaces the entries of `menu` with one entry per language, in the
// manager's order, the current one checked. Choosing an entry makes its
// language current (TLanguageManager::setLanguage) and then fills the menu
// again; both happen once the menu has closed. Main thread only.
void fillLanguageMenu(TLanguageManager& manager, QMenu* menu);

} // namespace Language
