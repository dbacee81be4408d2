// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/Settings.h"

#include "defines/ThreadCount.h"
#include "settings/CommaText.h"
#include "settings/SettingKeys.h"

#include <algorithm>
#include <utility>

namespace {

using SettingKeys::BoolKey;
using SettingKeys::IntKey;
using SettingKeys::TextKey;

// These overloads are chosen by key type, so each table entry decides which IniFile call and
// fallback are used.
int read(const IniFile& file, const IntKey& key) {
    return file.readInteger(key.section, key.name, key.fallback);
}

bool read(const IniFile& file, const BoolKey& key) {
    return file.readBool(key.section, key.name, key.fallback);
}

QString read(const IniFile& file, const TextKey& key) {
    return file.readString(key.section, key.name, key.fallback.toString());
}

void write(IniFile& file, const IntKey& key, std::int64_t value) {
    file.writeInteger(key.section, key.name, value);
}

void write(IniFile& file, const BoolKey& key, bool value) {
    file.writeBool(key.section, key.name, value);
}

void write(IniFile& file, const TextKey& key, const QString& value) {
    file.writeString(key.section, key.name, value);
}

QStringList readList(const IniFile& file, const TextKey& key) {
    return parseCommaText(read(file, key));
}

} // namespace

QString Settings::pathIn(const QString& dataDirectory) {
    return dataDirectory + u'/' + FileName;
}

// The settings file is read at construction; when it is missing, every key reads as its fallback.
Settings::Settings(const QString& dataDirectory) : file_(pathIn(dataDirectory)) {}

Settings::Settings(IniFile file) : file_(std::move(file)) {}

int Settings::searchType() const {
    return read(file_, SettingKeys::SearchType);
}

int Settings::threshold() const {
    // Only reading is clamped: a stored 150 reads as 100 and -5 as 0, while setThreshold stores
    // its value as given.
    return std::clamp(read(file_, SettingKeys::Threshold), 0, 100);
}

bool Settings::autoNullDelete() const {
    return read(file_, SettingKeys::AutoNullDelete);
}

bool Settings::listRecurse() const {
    return read(file_, SettingKeys::ListRecurse);
}

bool Settings::listAutoload() const {
    return read(file_, SettingKeys::ListAutoload);
}

bool Settings::cacheMC() const {
    return read(file_, SettingKeys::CacheMC);
}

bool Settings::cacheNM() const {
    return read(file_, SettingKeys::CacheNM);
}

bool Settings::lowPriority() const {
    return read(file_, SettingKeys::LowPriority);
}

bool Settings::deleteBroken() const {
    return read(file_, SettingKeys::DeleteBroken);
}

QStringList Settings::listAutoloadList() const {
    QStringList folders = readList(file_, SettingKeys::ListAutoloadList);
    // Empty items are dropped, so "a,,b" gives the two folders a and b.
    folders.removeAll(QString());
    return folders;
}

QList<int> Settings::saoOrder() const {
    QList<int> order;
    const QStringList items = readList(file_, SettingKeys::SaoOrder);
    for (const QString& item : items) {
        bool ok = false;
        // A single item that is not a whole decimal number voids the whole order: "1,x,3" gives an
        // empty list, not 1 and 3.
        order.append(item.toInt(&ok, 10));
        if (!ok) {
            return {};
        }
    }
    return order;
}

QStringList Settings::allowedTypes() const {
    // The text is lowered before parsing, so "JPEG, Png" gives jpeg and png.
    return parseCommaText(read(file_, SettingKeys::AllowedTypes).toLower());
}

QString Settings::language() const {
    return read(file_, SettingKeys::Language);
}

void Settings::setSearchType(int value) {
    write(file_, SettingKeys::SearchType, value);
}

void Settings::setThreshold(int value) {
    write(file_, SettingKeys::Threshold, value);
}

void Settings::setAutoNullDelete(bool value) {
    write(file_, SettingKeys::AutoNullDelete, value);
}

void Settings::setListRecurse(bool value) {
    write(file_, SettingKeys::ListRecurse, value);
}

void Settings::setListAutoload(bool value) {
    write(file_, SettingKeys::ListAutoload, value);
}

void Settings::setCacheMC(bool value) {
    write(file_, SettingKeys::CacheMC, value);
}

void Settings::setCacheNM(bool value) {
    write(file_, SettingKeys::CacheNM, value);
}

void Settings::setLowPriority(bool value) {
    write(file_, SettingKeys::LowPriority, value);
}

void Settings::setDeleteBroken(bool value) {
    write(file_, SettingKeys::DeleteBroken, value);
}

void Settings::setListAutoloadList(const QStringList& folders) {
    QStringList storable;
    for (const QString& folder : folders) {
        // A line break in any item would make writeString raise ESettings, so such folders are
        // dropped and the rest are kept.
        if (!folder.contains(u'\n') && !folder.contains(u'\r')) {
            storable.append(folder);
        }
    }
    // An empty list writes the empty text, which reads back as no folders.
    write(file_, SettingKeys::ListAutoloadList, formatCommaText(storable));
}

void Settings::setSaoOrder(const QList<int>& order) {
    QStringList items;
    for (const int rule : order) {
        items.append(QString::number(rule));
    }
    write(file_, SettingKeys::SaoOrder, formatCommaText(items));
}

void Settings::setAllowedTypes(const QStringList& names) {
    write(file_, SettingKeys::AllowedTypes, formatCommaText(names));
}

void Settings::setLanguage(const QString& name) {
    write(file_, SettingKeys::Language, name);
}

int Settings::saoLevel() const {
    return read(file_, SettingKeys::SaoLevel);
}

bool Settings::noBin() const {
    return read(file_, SettingKeys::NoBin);
}

QString Settings::alternateImgApp() const {
    return read(file_, SettingKeys::AlternateImgApp);
}

int Settings::numThreads() const {
    const int threads = read(file_, SettingKeys::NumThreads);
    // Zero or a negative count selects defaultThreadCount(); a missing entry reads as 0 and does
    // the same.
    return threads >= 1 ? threads : defaultThreadCount();
}

QStringList Settings::chooseFrom() const {
    return readList(file_, SettingKeys::ChooseFrom);
}

QString Settings::homepage() const {
    return read(file_, SettingKeys::Homepage);
}

bool Settings::helpInstalled() const {
    return read(file_, SettingKeys::HelpInstalled);
}

std::int64_t Settings::updateStamp() const {
    // read() for an IntKey goes through readInteger, which falls back for values beyond int range;
    // reading as 64 bits keeps such stamps.
    return file_.readInt64(SettingKeys::UpdateStamp.section, SettingKeys::UpdateStamp.name,
                           SettingKeys::UpdateStamp.fallback);
}

void Settings::setUpdateStamp(std::int64_t secondsSince1970) {
    // The IntKey write passes the 64-bit value on to writeInteger, so the full stamp is stored as
    // decimal digits.
    write(file_, SettingKeys::UpdateStamp, secondsSince1970);
}
