// SPDX-License-Identifier: GPL-3.0-or-later
// A cache in a temporary folder over a recorded machine whose volumes are
// folders of that temporary folder, real pictures made with libvips, and a
// loader that analyses them with coreMatrixLoad.
#pragma once

#include "cache/DatastoreDB.h"
#include "cache/Store.h"
#include "messages/MessageChannel.h"
#include "messages/RecordingReceiver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <ostream>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <utime.h>

inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

// Volumes are folders "<temp>/<name>", each its own device 8:n. The n-th
// read of the mount table gives tables[n] (the last one after that).
class Machine : public Datastore::Drives::Probe {
public:
    struct Volume {
        QString name;
        unsigned minor;
        QString uuid;
        QString label;
    };

    Machine(QString base, std::vector<std::vector<Volume>> tables)
        : base_(std::move(base)), tables_(std::move(tables)) {
        for (const auto& table : tables_) {
            for (const Volume& volume : table) {
                QDir().mkpath(base_ + "/" + volume.name);
            }
        }
    }

    QByteArray mountTable() const override {
        std::lock_guard lock(mutex_);
        const std::size_t n = std::min<std::size_t>(reads_++, tables_.size() - 1);
        current_ = tables_[n];
        // No root mount: a path outside the volume folders lies on no volume.
        QByteArray text;
        int id = 30;
        // parent id 1: the root mount is not recorded.
        for (const Volume& volume : current_) {
            text += QByteArray::number(id++) + " 1 8:" + QByteArray::number(volume.minor) + " / " +
                    QFile::encodeName(base_ + "/" + volume.name) + " rw - ext4 /dev/sd" +
                    volume.name.toUtf8() + " rw\n";
        }
        return text;
    }
    std::vector<Datastore::Drives::DiskLink> diskLinks(const QString& folder) const override {
        std::lock_guard lock(mutex_);
        std::vector<Datastore::Drives::DiskLink> links;
        for (const auto& table : tables_) {
            for (const Volume& volume : table) {
                const QString name = folder == "by-uuid" ? volume.uuid : volume.label;
                if (!name.isEmpty()) {
                    links.push_back({name, makedev(8, volume.minor)});
                }
            }
        }
        return links;
    }
    std::optional<std::uint64_t> blockDevice(const QString& source) const override {
        std::lock_guard lock(mutex_);
        for (const auto& table : tables_) {
            for (const Volume& volume : table) {
                if (source == "/dev/sd" + volume.name) {
                    return makedev(8, volume.minor);
                }
            }
        }
        return std::nullopt;
    }
    // Paths below a volume's folder lie on it; everything else on the root,
    // which is a volume only when a test says so.
    std::optional<Datastore::Drives::PathState> pathState(const QString& path) const override {
        std::lock_guard lock(mutex_);
        const QString clean = QDir::cleanPath(path);
        for (const auto& table : tables_) {
            for (const Volume& volume : table) {
                const QString root = base_ + "/" + volume.name;
                if (clean == root || clean.startsWith(root + "/")) {
                    return Datastore::Drives::PathState{clean, makedev(8, volume.minor)};
                }
            }
        }
        return Datastore::Drives::PathState{clean, makedev(8, 0)};
    }
    std::optional<std::uint64_t> deviceOf(const QString& path) const override {
        return pathState(path)->device;
    }

private:
    QString base_;
    std::vector<std::vector<Volume>> tables_;
    mutable std::vector<Volume> current_;
    mutable std::size_t reads_ = 0;
    mutable std::mutex mutex_;
};

// A picture of its own for every seed (PNG, 48 x 32); parent folders are
// made. False when libvips fails.
bool writePicture(const char* path, int seed);
inline void makePicture(const QString& path, int seed) {
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(writePicture(QFile::encodeName(path).constData(), seed)) << path.toStdString();
}

// Sets a file's modification time (seconds since 1970).
inline void setModified(const QString& path, long seconds) {
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Copies a file with its exact modification time, as a disk moved
// elsewhere shows it.
inline void copyFile(const QString& from, const QString& to) {
    QDir().mkpath(QFileInfo(to).path());
    ASSERT_TRUE(QFile::copy(from, to)) << to.toStdString();
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(from).constData(), &status), 0);
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(to).constData(), times, 0), 0);
}

// The entry the filling stage makes for a file.
inline TMatrix entryOf(const QString& path) {
    TMatrix entry;
    entry.setPath(path);
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    entry.size = status.st_size;
    entry.modified = Datastore::fileTimeOf(status.st_mtim);
    return entry;
}

class CoreLoader : public Datastore::ImageLoader {
public:
    bool load(TMatrix& entry) override {
        ++calls;
        if (coreMatrixLoad(entry.fileName.constData(), &entry.matrix) != 0) {
            return false;
        }
        entry.movie = entry.matrix.movie;
        return true;
    }
    std::atomic<int> calls{0};
};

inline std::int64_t countOf(SQLite::DB& db, const char* sql) {
    SQLite::Stmt count(db, sql);
    return count.step() ? count.column(0).asInt64() : -1;
}

// Log lines handled so far, without their time stamps.
inline QStringList logLines(const RecordingReceiver& receiver) {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QStringList lines;
    for (const auto& record : receiver.recordsOf(msgLogLine)) {
        lines.append(record.text.mid(record.text.indexOf(QStringLiteral("] ")) + 2));
    }
    return lines;
}

// A temporary folder holding the cache file and the volume folders.
class CacheFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.isValid());
        base = temp_.path();
        cacheFile = base + "/Cache.db";
        ASSERT_EQ(Datastore::initializeCache(cacheFile), Datastore::CacheState::Created);
    }

    void mount(std::vector<std::vector<Machine::Volume>> tables) {
        machine = std::make_shared<Machine>(base, std::move(tables));
        drives = std::make_unique<Datastore::Drives>(machine);
        store = std::make_unique<Datastore::Store>(*drives, cacheFile);
    }

    QString path(const QString& relative) const { return base + "/" + relative; }

    QTemporaryDir temp_;
    QString base;
    QString cacheFile;
    std::shared_ptr<Machine> machine;
    std::unique_ptr<Datastore::Drives> drives;
    std::unique_ptr<Datastore::Store> store;
    RecordingReceiver receiver;
    MessageChannel::Installation installation{receiver};
    CoreLoader loader;
};

inline const Machine::Volume volumeA{"a", 1, "aaaa0001-0000-0000-0000-000000000000", "Alpha"};
inline const Machine::Volume volumeB{"b", 2, "bbbb0002-0000-0000-0000-000000000000", "Beta"};
inline const Machine::Volume volumeC{"c", 3, "cccc0003-0000-0000-0000-000000000000", ""};
