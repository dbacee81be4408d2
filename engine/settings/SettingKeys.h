// SPDX-License-Identifier: GPL-3.0-or-later
// Every entry of the settings file: its section, its key and what it reads as
// when it is missing. The one place that names them; Settings reads and
// writes through this table.
#pragma once

#include <QStringView>

namespace SettingKeys {

struct IntKey {
    QStringView section;
    QStringView name;
    int fallback;
};

struct BoolKey {
    QStringView section;
    QStringView name;
    bool fallback;
};

// Plain text, and lists as comma text (CommaText.h).
struct TextKey {
    QStringView section;
    QStringView name;
    QStringView fallback;
};

inline constexpr QStringView Config = u"config";
inline constexpr QStringView Tweaks = u"tweaks";
inline constexpr QStringView UpdateSection = u"confupdt";
inline constexpr QStringView Web = u"web";
inline constexpr QStringView Help = u"Help";

// Written by the program (with whole profile files and the update stamp).
inline constexpr IntKey SearchType{Config, u"searchtype", 0};
inline constexpr IntKey Threshold{Config, u"threshold", 35};
inline constexpr BoolKey AutoNullDelete{Config, u"autonulldelete", false};
inline constexpr BoolKey ListRecurse{Config, u"listrecurse", true};
inline constexpr BoolKey ListAutoload{Config, u"listautoload", true};
inline constexpr BoolKey CacheMC{Config, u"cachemc", true};
inline constexpr BoolKey CacheNM{Config, u"cachenm", true};
inline constexpr BoolKey LowPriority{Config, u"lowpriority", false};
inline constexpr BoolKey DeleteBroken{Config, u"deletebroken", false};
inline constexpr TextKey ListAutoloadList{Config, u"listautoloadlist", u""};
inline constexpr TextKey SaoOrder{Config, u"saoorder", u""};
// The popular formats: the classic list plus what phones and the web write
// today (WebP, HEIC/AVIF, JPEG XL, QuickTime).
inline constexpr TextKey AllowedTypes{
    Config, u"allowedtypes",
    u"jpeg,gif,png,bmp,tiff,psd,psp,mng,avi,mpeg,wmv,flv,mkv,webp,heif,jxl,mov"};
inline constexpr TextKey Language{Config, u"language", u""};

// Changed only by hand or by the update file.
inline constexpr IntKey SaoLevel{Tweaks, u"saolevel", 6};
inline constexpr BoolKey NoBin{Tweaks, u"nobin", false};
inline constexpr TextKey AlternateImgApp{Tweaks, u"alternateimgapp", u""};
// 0 stands for the machine's default, defaultThreadCount(), known only at run time.
inline constexpr IntKey NumThreads{Tweaks, u"numthreads", 0};
inline constexpr TextKey ChooseFrom{Tweaks, u"choosefrom", u"5,10,15,25,35,45,57,75"};
inline constexpr TextKey Homepage{Web, u"homepage", u""};
inline constexpr BoolKey HelpInstalled{Help, u"installed", false};

// When the update file was last merged, in seconds since 1970; its key is
// the update file's name.
inline constexpr IntKey UpdateStamp{UpdateSection, u"update.ini", 0};

} // namespace SettingKeys
