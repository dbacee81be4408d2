// SPDX-License-Identifier: GPL-3.0-or-later
// A list of system icons for files and folders, cached by extension, so that
// menus and lists hold one index per kind of file instead of one icon per
// file. Icons come from QFileIconProvider (the desktop's icon theme) and, for
// paths that do not exist, from the MIME type of the name.
//
// The index contract:
// - the key of a path is its extension lower-cased (".jpg"), so a.jpg and
//   b.JPG share one index;
// - ".exe", ".ico" and ".dll" files carry their own icons: their key is the
//   full path (exactly as spelled: Linux names are case-sensitive);
// - folders, and names without an extension, are never cached: every call
//   appends a new icon.
//
// Threads: main thread only (icons are GUI objects).
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <map>
#include <vector>

class TIconManagement {
public:
    enum class IconSize {
        Small,      // the style's small icon size (16 pixels)
        Normal,     // the style's large icon size (32 pixels)
        ExtraLarge, // 48 pixels
        Custom,     // the list's own width and height
    };

    // An empty list of icons of `size`; `custom` is the size for Custom.
    explicit TIconManagement(IconSize size = IconSize::Small, QSize custom = QSize(16, 16));

    // The index of the icon for `path` in this list, appending it when its key
    // is not cached yet; -1 when no icon could be had. Never raises.
    int GetFileIconIndex(const QString& path, bool isFolder);

    // Clears the list and takes the pixel size of `size` (Custom keeps
    // `custom`).
    void setIconSize(IconSize size, QSize custom = QSize());
    IconSize iconSize() const { return size_; }
    // The width and height of the icons in this list.
    QSize pixelSize() const { return pixels_; }

    // The number of icons in the list.
    int count() const { return static_cast<int>(icons_.size()); }
    // The icon at `index` (null for an index outside the list).
    QIcon icon(int index) const;
    // The icon at `index` as a pixmap of pixelSize() (null outside the list).
    QPixmap pixmap(int index) const;

    // Empties the list and its cache.
    void clear();

    // The pixel size of a system list.
    static QSize systemSize(IconSize size);
    // The cache key of a path, or an empty text when the path must not be
    // cached (folders, names without extension).
    static QString cacheKey(const QString& path, bool isFolder);

private:
    IconSize size_;
    QSize pixels_;
    std::vector<QIcon> icons_;
    std::map<QString, int> cache_;
};
