// SPDX-License-Identifier: GPL-3.0-or-later
// The volume table: the mounted file systems, and which of them holds a path.
//
// A volume is a mounted file system read from /proc/self/mountinfo; pseudo
// file systems (proc, sysfs, cgroup, ...) are left out. Its mount point plays
// the part of a drive root. Its key, "%x|%s" lower-cased, is made of a 32-bit
// serial number and the label:
// - serial: the first 8 hexadecimal digits of the file system's UUID (dashes
//   and other separators skipped) when /dev/disk/by-uuid names one; otherwise
//   the 32-bit FNV-1a hash (fnv1a32) of the mount source's UTF-8 bytes. A
//   source that is a bare word ("tmpfs", "none", "overlay") names no
//   particular file system, so for those the hash covers source, a tab and
//   the mount point, which keeps two tmpfs mounts apart. Stored caches depend
//   on these rules: never change them.
// - label: from /dev/disk/by-label, or "No Label" when there is none.
// A disk keeps its key wherever it is mounted.
//
// Folder text: a folder's path inside its file system, beginning with "/",
// without a trailing "/", empty for the file system's root, stored exactly as
// spelled (no case folding). For an ordinary mount this is the path relative
// to the mount point. A bind mount or a btrfs subvolume shows a directory of
// its file system at its mount point (mountinfo's root field); that directory
// is put in front, so the same folder reached through two mounts of one file
// system has one folder text, and two mounts showing different directories
// never share one.
//
// The volume of a path is found by the device id (st_dev) of the path or its
// nearest existing parent, among the mounts whose mount point is a whole-
// component prefix of the path's real location (symbolic links resolved); the
// deepest such mount wins. A path whose device the table does not know (a file
// system mounted after the last refresh) makes the table refresh once and look
// again; only then does the lookup fail with "Drive not found".
//
// Threads: every member may be called from any thread. Lookups run in
// parallel; a refresh excludes them for its duration. Lookups return copies,
// so a refresh never invalidates what a caller holds.
#pragma once

#include "Threads/Exceptions.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <vector>

namespace Datastore {

// "Drive not found": a path or key that no mounted volume answers for. The
// inner message names what was looked up.
class EDriveNotFound : public Threads::Exception {
public:
    EDriveNotFound(const QString& lookedUp, SourcePosition where = SourcePosition::here());
    std::unique_ptr<Threads::Exception> clone() const override;
    [[noreturn]] void raise() const override;
};

// The 32-bit FNV-1a hash of bytes (offset basis 0x811c9dc5, prime 0x01000193).
std::uint32_t fnv1a32(const QByteArray& bytes) noexcept;

// The serial number of a UUID text: its first 8 hexadecimal digits, other
// characters skipped ("1b2c3d4e-..." -> 0x1b2c3d4e, "0012-ABCD" -> 0x0012abcd).
// Empty when the text holds no hexadecimal digit.
std::optional<std::uint32_t> serialFromUuid(const QString& uuid) noexcept;

// The volume key: "%x|%s" of serial and label ("No Label" when label is
// empty), lower-cased. (0x1A2B3C4D, "Photos") -> "1a2b3c4d|photos".
QString volumeKey(std::uint32_t serial, const QString& label);

// One line of /proc/self/mountinfo, with the escapes (\040 and the like)
// decoded.
struct MountEntry {
    std::uint64_t device = 0; // the major:minor field as a dev_t
    QString fsRoot;           // the directory of the file system shown at the mount point
    QString mountPoint;
    QString fileSystem; // as written ("ext4", "fuse.sshfs")
    QString source;
};

// The entries of a mountinfo text in table order; malformed lines are skipped.
std::vector<MountEntry> parseMountInfo(const QByteArray& text);

// Decodes the octal escapes of a mountinfo field ("My\040Photos" -> "My Photos").
QString decodeMountField(const QByteArray& field);

// True for the pseudo file systems that are never volumes.
bool isPseudoFileSystem(const QString& fileSystem);

// The folder text of absolute, clean path below mountPoint, for a mount showing
// fsRoot: ("/media/u/Photos", "/", "/media/u/Photos/2009") -> "/2009";
// ("/mnt/pics", "/u/pics", "/mnt/pics/a") -> "/u/pics/a"; the mount point
// itself of a whole file system -> "". path must lie below mountPoint.
QString folderText(const QString& mountPoint, const QString& fsRoot, const QString& path);

class Drives {
public:
    // One mounted volume.
    struct Drive {
        QString root;       // the mount point, "/" or without trailing "/"
        QString label;      // as reported; empty when the volume has none
        QString fileSystem; // type, lower case ("ext4", "vfat")
        std::uint32_t serial = 0;
        QString key;              // the volume key
        std::int64_t id = -1;     // row id in table d; -1 until known
        QString source;           // mount source ("/dev/sdb1", "server:/export")
        QString fsRoot = "/";     // the directory of the file system shown at root
        std::uint64_t device = 0; // major:minor from the mount table
    };

    // Where a path lies: its volume and its folder text there.
    struct Location {
        Drive drive;
        QString folder;
    };

    // The result of looking a path up on disk.
    struct PathState {
        QString realPath;         // the path with symbolic links resolved, clean
        std::uint64_t device = 0; // st_dev of the path or its nearest existing parent
    };

    // A link of /dev/disk/by-uuid or /dev/disk/by-label: its name (udev's
    // \xHH escapes still in place) and the device number of the block device
    // it leads to.
    struct DiskLink {
        QString name;
        std::uint64_t device = 0;
    };

    // What the table reads from the system. Tests give a recorded machine.
    // Every member may be called from any thread.
    class Probe {
    public:
        virtual ~Probe() = default;
        // The text of /proc/self/mountinfo.
        virtual QByteArray mountTable() const = 0;
        // The links in /dev/disk/<folder> ("by-uuid", "by-label").
        virtual std::vector<DiskLink> diskLinks(const QString& folder) const = 0;
        // st_rdev when source is the path of a block device.
        virtual std::optional<std::uint64_t> blockDevice(const QString& source) const = 0;
        // The real location and device of an absolute path, through its
        // nearest existing parent when the path itself does not exist.
        virtual std::optional<PathState> pathState(const QString& path) const = 0;
        // st_dev of an existing path.
        virtual std::optional<std::uint64_t> deviceOf(const QString& path) const = 0;
    };

    // The running machine.
    static std::shared_ptr<const Probe> systemProbe();

    // Fills the table from probe.
    explicit Drives(std::shared_ptr<const Probe> probe = systemProbe());

    // Reads the mounted volumes anew. Every id is dropped (-1): the cache the
    // ids belonged to may be gone.
    void refresh();

    // The volume mounted at root ("/media/u/Photos"; a trailing "/" is
    // ignored). Raises EDriveNotFound.
    Drive byRoot(const QString& root) const;
    // The volume of a key; the mount showing its whole file system is
    // preferred when it is mounted more than once. Raises EDriveNotFound.
    Drive byKey(const QString& key) const;

    // The volume and folder text of an absolute path (a folder, or a file).
    // Refreshes the table once, keeping known ids, when the path lies on a
    // file system it does not hold; raises EDriveNotFound when the path is
    // empty, relative, or still not found. A volume that appeared through
    // that refresh has id -1 until the caller records it (setId).
    Location locate(const QString& path);

    // The absolute path of a folder text on the volume of key, through one of
    // its mounts that shows that folder; empty when none does (the folder's
    // state is then unknown, not missing).
    QString pathOf(const QString& key, const QString& folder) const;

    // Every mount, one per mount point, in mount-point order.
    std::vector<Drive> drives() const;
    // One drive per key (as byKey gives it), in mount-point order.
    std::vector<Drive> volumes() const;

    // Records the row id of a key; it holds for every mount of that key until
    // the next refresh().
    void setId(const QString& key, std::int64_t id);

private:
    struct Table {
        std::vector<Drive> mounts;             // in mount-point order
        std::map<QString, std::size_t> byRoot; // mount point -> index
        std::map<QString, std::size_t> byKey;  // key -> preferred index
        std::map<QString, std::int64_t> ids;   // key -> row id
    };

    Table read() const;
    Drive withId(const Table& table, std::size_t index) const;
    std::optional<Location> find(const Table& table, const PathState& state,
                                 bool afterRefresh) const;
    void reload(bool keepIds);

    std::shared_ptr<const Probe> probe_;
    mutable std::shared_mutex mutex_;
    Table table_;
    std::uint64_t generation_ = 0; // counts installed tables
};

} // namespace Datastore
