/* SPDX-License-Identifier: GPL-3.0-or-later */
/*
 * The database engine that the cache uses, offered through libdorvanecore:
 * linking the core library brings SQLite's own interface, under its own
 * names, so the program needs no separate database dependency.
 */
#ifndef DORVANE_CORE_SQLITE_H
#define DORVANE_CORE_SQLITE_H

#include <sqlite3.h>

#endif /* DORVANE_CORE_SQLITE_H */
