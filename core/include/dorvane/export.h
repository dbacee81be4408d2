/* SPDX-License-Identifier: GPL-3.0-or-later */
#ifndef DORVANE_EXPORT_H
#define DORVANE_EXPORT_H

/* Everything in libdorvanecore is hidden unless marked with this. */
#if defined(DORVANE_CORE_STATIC)
#define DORVANE_CORE_API
#else
#define DORVANE_CORE_API __attribute__((visibility("default")))
#endif

#endif /* DORVANE_EXPORT_H */
