// SPDX-License-Identifier: GPL-3.0-or-later
#include "components/IconManagement.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QStyle>

namespace {

// Keys that must not be cached get a name of their own all the same.
int uncachedCounter = 0;

bool carriesOwnIcon(const QString& extension) {
    return extension == QLatin1String(".exe") || extension == QLatin1String(".ico") ||
           extension == QLatin1String(".dll");
}

// The desktop's icon for a path; for a name that does not exist, the icon of
// its MIME type (by name only), else the generic file or folder icon.
QIcon systemIcon(const QString& path, bool isFolder) {
    QFileIconProvider provider;
    const QFileInfo info(path);
    QIcon icon;
    // A file that exists gets its real icon; an absent folder skips straight to the generic folder
    // icon below.
    if (info.exists()) {
        icon = provider.icon(info);
    } else if (!isFolder) {
        // Matched on the name alone; when the theme has neither the specific nor the generic icon,
        // the null result falls to the generic icon below.
        const QMimeType type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension);
        icon = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
    }
    if (icon.isNull()) {
        icon = provider.icon(isFolder ? QAbstractFileIconProvider::Folder
                                      : QAbstractFileIconProvider::File);
    }
    return icon;
}

} // namespace

// Custom takes `custom` as given; every other size asks the style through systemSize.
TIconManagement::TIconManagement(IconSize size, QSize custom)
    : size_(size), pixels_(size == IconSize::Custom ? custom : systemSize(size)) {}

QSize TIconManagement::systemSize(IconSize size) {
    const QStyle* style = QApplication::style();
    switch (size) {
    case IconSize::Small:
        return style != nullptr ? QSize(style->pixelMetric(QStyle::PM_SmallIconSize),
                                        style->pixelMetric(QStyle::PM_SmallIconSize))
                                : QSize(16, 16);
    case IconSize::Normal:
        return style != nullptr ? QSize(style->pixelMetric(QStyle::PM_LargeIconSize),
                                        style->pixelMetric(QStyle::PM_LargeIconSize))
                                : QSize(32, 32);
    // Neither has a style metric, so both end at 48 x 48.
    case IconSize::ExtraLarge:
    case IconSize::Custom:
        break;
    }
    return QSize(48, 48);
}

QString TIconManagement::cacheKey(const QString& path, bool isFolder) {
    if (isFolder) {
        return {};
    }
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    // A dot before the last slash belongs to a folder: "/a.b/file" has dot 2 and slash 4, so it is
    // not cached.
    if (dot < 0 || dot < slash) {
        return {};
    }
    const QString extension = path.mid(dot).toLower();
    // A trailing dot, as in "name.", leaves "." alone, and such a name is not cached.
    if (extension.size() < 2) {
        return {};
    }
    // Such files show their own icon, so each is one key; the path is kept
    // exactly, as two spellings are two files here.
    return carriesOwnIcon(extension) ? path : extension;
}

int TIconManagement::GetFileIconIndex(const QString& path, bool isFolder) {
    try {
        QString key = cacheKey(path, isFolder);
        const bool cached = !key.isEmpty();
        if (!cached) {
            key = QStringLiteral("ukn%1").arg(++uncachedCounter);
        } else if (const auto found = cache_.find(key); found != cache_.end()) {
            return found->second;
        }
        const QIcon icon = systemIcon(path, isFolder);
        if (icon.isNull()) {
            return -1;
        }
        icons_.push_back(icon);
        // The new icon sits last, so the first one appended gets index 0.
        const int index = count() - 1;
        if (cached) {
            cache_.emplace(key, index);
        }
        return index;
    } catch (...) {
        // Any exception from the lookup or the append gives -1, the same answer as a missing icon.
        return -1;
    }
}

void TIconManagement::setIconSize(IconSize size, QSize custom) {
    // Indices handed out earlier point into the emptied list, so callers must fetch them again
    // after a size change.
    clear();
    size_ = size;
    if (size != IconSize::Custom) {
        pixels_ = systemSize(size);
    } else if (custom.isValid()) {
        pixels_ = custom;
    }
}

QIcon TIconManagement::icon(int index) const {
    // Checked before the cast, so a negative index never becomes a huge unsigned one.
    if (index < 0 || index >= count()) {
        return {};
    }
    return icons_[static_cast<std::size_t>(index)];
}

QPixmap TIconManagement::pixmap(int index) const {
    const QIcon found = icon(index);
    return found.isNull() ? QPixmap() : found.pixmap(pixels_);
}

void TIconManagement::clear() {
    icons_.clear();
    // Emptied together, because a cache entry left alone would name an index past the end of the
    // list.
    cache_.clear();
}
