// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the settings file reader: the text parser, the round trip through
// its writer, and the file object's lookups. Every entry read from a file
// must read back the same after a save, as the file object promises.
#include "settings/IniFile.h"
#include "settings/IniText.h"
#include "settings/SettingsError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QString fileName;

[[noreturn]] void fail(const char* what, const QString& section, const QString& key) {
    std::fprintf(stderr, "fuzz_settings_file: %s [%s] %s\n", what, qUtf8Printable(section),
                 qUtf8Printable(key));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* tmp = std::getenv("TMPDIR");
    fileName = QString::fromLocal8Bit(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") +
               QStringLiteral("/dorvane-fuzz-settings-%1.ini").arg(::getpid());
    std::atexit([] { QFile::remove(fileName); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(data, static_cast<qsizetype>(size));

    // The writer's text reads back as the same content.
    const IniContent content = parseIni(bytes);
    const QByteArray written = formatIni(content);
    if (formatIni(parseIni(written)) != written) {
        fail("the written text does not read back", {}, {});
    }

    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes.data(), bytes.size()) != bytes.size()) {
        std::abort();
    }
    file.close();

    IniFile ini(fileName);
    const QStringList sections = ini.sections();
    for (const QString& section : sections) {
        const QStringList keys = ini.keys(section);
        for (const QString& key : keys) {
            const QString value = ini.readString(section, key);
            (void)ini.readInteger(section, key, 7);
            (void)ini.readInt64(section, key, 7);
            (void)ini.readBool(section, key, false);
            // Every entry read from a file can be written back unchanged.
            try {
                ini.writeString(section, key, value);
            } catch (const ESettings&) {
                fail("an entry read from the file cannot be written back", section, key);
            }
        }
    }
    ini.save();
    const IniFile again(fileName);
    for (const QString& section : sections) {
        const QStringList keys = ini.keys(section);
        for (const QString& key : keys) {
            if (again.readString(section, key, QStringLiteral("\x01missing")) !=
                ini.readString(section, key)) {
                fail("an entry changed through a save", section, key);
            }
        }
    }
    return 0;
}
