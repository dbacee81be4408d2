// SPDX-License-Identifier: GPL-3.0-or-later
#include "cache/Drives.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <atomic>
#include <map>
#include <memory>
#include <thread>
#include <vector>

#include <sys/sysmacros.h>

using Datastore::Drives;
using Datastore::EDriveNotFound;

namespace {

// A machine recorded as text: its mount table, the links of /dev/disk, and
// the device each folder lies on.
class RecordedMachine : public Drives::Probe {
public:
    // The table the n-th read returns (the last one again after that).
    std::vector<QByteArray> tables;
    // Tests the volume lookup of the cache: the FNV-1a hash, the serial and key formats, the
    // parsing of mount table lines in the mountinfo format, and Drives, which maps a path to a
    // volume key plus folder text and back. Most tests give Drives a RecordedMachine, a Probe that
    // replays fixed tables, udev-style by-uuid and by-label link lists and folder-to-device maps,
    // so the results do not depend on the host. Its read counter shows when Drives rereads the
    // table. The last tests use the running machine, compared against findmnt or extended with a
    // tmpfs the test mounts, and skip when that is not possible.
    std::vector<Drives::DiskLink> uuids;
    std::vector<Drives::DiskLink> labels;
    std::map<QString, std::uint64_t> blockDevices; // device node -> st_rdev
    std::map<QString, std::uint64_t> folders;      // existing folder -> st_dev
    // Atomic and mutable because mountTable is const and the threaded test reaches it from several
    // threads at once.
    mutable std::atomic<int> reads{0};

    QByteArray mountTable() const override {
        // Post-increment: the first read takes table 0, and once the list runs out each further
        // read repeats the last one. With a single table, every read returns it.
        const std::size_t n = static_cast<std::size_t>(reads++);
        return tables.at(std::min(n, tables.size() - 1));
    }
    std::vector<Drives::DiskLink> diskLinks(const QString& folder) const override {
        // Only the by-uuid and by-label folders are recorded; any other folder has no links.
        return folder == "by-uuid"    ? uuids
               : folder == "by-label" ? labels
                                      : std::vector<Drives::DiskLink>{};
    }
    std::optional<std::uint64_t> blockDevice(const QString& source) const override {
        const auto found = blockDevices.find(source);
        // A source that is not recorded counts as no block device. This covers the NAS export and
        // the tmpfs sources, which are not device nodes.
        return found == blockDevices.end() ? std::nullopt : std::optional(found->second);
    }
    // The device of the deepest recorded folder holding the path.
    std::optional<Drives::PathState> pathState(const QString& path) const override {
        // Cleaned first, so trailing slashes and dot parts still match the recorded folders.
        const QString clean = QDir::cleanPath(path);
        std::optional<Drives::PathState> state;
        qsizetype depth = -1;
        for (const auto& [folder, device] : folders) {
            // The slash check keeps /home from matching /homework; / holds every path.
            const bool below = folder == "/" || clean == folder || clean.startsWith(folder + "/");
            // The longest matching folder wins. For example, /data/snapshots/2024/x matches /,
            // /data and /data/snapshots/2024, and takes the last one's device, 0:61.
            if (below && folder.size() > depth) {
                depth = folder.size();
                state = Drives::PathState{clean, device};
            }
        }
        return state;
    }
    std::optional<std::uint64_t> deviceOf(const QString& path) const override {
        const auto state = pathState(path);
        return state ? std::optional(state->device) : std::nullopt;
    }
};

// makedev packs major and minor into the same dev_t form as the table's major:minor fields and the
// probe's device numbers, so they can be compared.
std::uint64_t dev(unsigned int major, unsigned int minor) {
    return makedev(major, minor);
}

// A desktop: root and home on two partitions, a USB stick whose label and
// mount point hold a space, a NAS, two tmpfs, a bind mount of a folder of
// home, a btrfs subvolume, a disk without UUID, and the usual pseudo file
// systems.
const QByteArray desktopTable =
    "21 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw,errors=remount-ro\n"
    "22 21 0:21 / /proc rw,nosuid,nodev,noexec,relatime shared:12 - proc proc rw\n"
    "23 21 0:22 / /sys rw,nosuid,nodev,noexec,relatime shared:2 - sysfs sysfs rw\n"
    "24 23 0:26 / /sys/fs/cgroup rw,nosuid shared:4 - cgroup2 cgroup2 rw,nsdelegate\n"
    "25 21 0:5 / /dev rw,nosuid,relatime shared:5 - devtmpfs udev rw,size=8126812k\n"
    "26 25 0:23 / /dev/pts rw,nosuid,noexec,relatime shared:6 - devpts devpts rw,gid=5\n"
    "27 21 0:24 / /run rw,nosuid,nodev,noexec,relatime shared:7 - tmpfs tmpfs rw,mode=755\n"
    "28 25 0:27 / /dev/shm rw,nosuid,nodev shared:8 - tmpfs tmpfs rw\n"
    "29 21 8:3 / /home rw,relatime shared:9 - ext4 /dev/sda3 rw\n"
    "30 21 8:17 / /media/anna/My\\040Photos rw,nosuid,nodev,relatime shared:10 - vfat "
    "/dev/sdb1 rw,fmask=0022\n"
    "31 21 0:45 / /mnt/nas rw,relatime shared:11 - nfs4 nas:/export/pics rw,vers=4.2\n"
    "32 21 8:3 /anna/pics /mnt/pics rw,relatime shared:9 - ext4 /dev/sda3 rw\n"
    "33 21 0:31 /@data /data rw,relatime shared:13 - btrfs /dev/sdd1 rw,subvol=/@data\n"
    "34 22 0:40 / /proc/sys/fs/binfmt_misc rw,relatime shared:14 - binfmt_misc binfmt_misc rw\n"
    "35 21 8:33 / /srv/tab\\011and\\134back rw,relatime shared:15 - ext2 /dev/sdc1 rw\n"
    "36 23 0:7 / /sys/kernel/debug rw,relatime shared:16 - debugfs debugfs rw\n";

// The links match desktopTable. sda2, sda3, sdb1 and sdd1 have UUIDs, but sdc1 has none, so its
// volume must fall back to a hash of its source. The btrfs line names 0:31 but its source
// /dev/sdd1 leads to 8:48, the device that carries the UUID and label.
std::shared_ptr<RecordedMachine> desktop() {
    auto machine = std::make_shared<RecordedMachine>();
    machine->tables = {desktopTable};
    machine->uuids = {{"1b2c3d4e-5f60-4a7b-8c9d-0e1f2a3b4c5d", dev(8, 2)},
                      {"0a0b0c0d-1111-2222-3333-444455556666", dev(8, 3)},
                      {"0012-ABCD", dev(8, 17)},
                      {"deadbeef-0000-1111-2222-333344445555", dev(8, 48)}};
    // Labels are stored the way udev names the links, with the space written as \x20. The drive's
    // label is expected back as the plain text.
    machine->labels = {{"Home", dev(8, 3)}, {"My\\x20Photos", dev(8, 17)}, {"DATA", dev(8, 48)}};
    machine->blockDevices = {{"/dev/sda2", dev(8, 2)},
                             {"/dev/sda3", dev(8, 3)},
                             {"/dev/sdb1", dev(8, 17)},
                             {"/dev/sdc1", dev(8, 33)},
                             {"/dev/sdd1", dev(8, 48)}};
    // /mnt/pics shares 8:3 with /home, as a bind mount of one of its folders does. The pseudo
    // mounts listed here give their paths a device that no drive owns.
    machine->folders = {{"/", dev(8, 2)},
                        {"/proc", dev(0, 21)},
                        {"/run", dev(0, 24)},
                        {"/dev/shm", dev(0, 27)},
                        {"/home", dev(8, 3)},
                        {"/media/anna/My Photos", dev(8, 17)},
                        {"/mnt/nas", dev(0, 45)},
                        {"/mnt/pics", dev(8, 3)},
                        // btrfs gives the files of a subvolume a device
                        // number of their own, not the table's 0:31.
                        {"/data", dev(0, 60)},
                        {"/data/snapshots/2024", dev(0, 61)},
                        {"/srv/tab\tand\\back", dev(8, 33)}};
    return machine;
}

} // namespace

TEST(VolumeKey, Fnv1aMatchesThePublishedValues) {
    // The published FNV-1a 32-bit test vectors.
    EXPECT_EQ(Datastore::fnv1a32(""), 0x811c9dc5u);
    EXPECT_EQ(Datastore::fnv1a32("a"), 0xe40c292cu);
    EXPECT_EQ(Datastore::fnv1a32("foobar"), 0xbf9cf968u);
}

TEST(VolumeKey, SerialIsTheFirstEightHexadecimalDigitsOfTheUuid) {
    struct Case {
        QString uuid;
        std::optional<std::uint32_t> serial;
    };
    // Hyphens are skipped and up to eight hexadecimal digits are read. A shorter UUID such as abc
    // gives 0xabc, and one with no digits gives no serial.
    const Case cases[] = {
        {"1b2c3d4e-5f60-4a7b-8c9d-0e1f2a3b4c5d", 0x1b2c3d4eu}, // ext4
        {"0012-ABCD", 0x0012abcdu},                            // FAT
        {"01D2A3B4C5D6E7F8", 0x01d2a3b4u},                     // NTFS
        {"2021-01-01-00-00-00-00", 0x20210101u},               // ISO 9660
        {"abc", 0xabcu},
        {"", std::nullopt},
        {"----", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.uuid.toStdString());
        EXPECT_EQ(Datastore::serialFromUuid(c.uuid), c.serial);
    }
}

TEST(VolumeKey, KeyIsSerialAndLabelLowerCased) {
    // The serial is written in lower-case hexadecimal without leading zeros, so 0x0012ABCD becomes
    // 12abcd. An empty label is written as no label, and lower-casing also covers non-ASCII
    // letters.
    EXPECT_EQ(Datastore::volumeKey(0x1A2B3C4D, "Photos"), "1a2b3c4d|photos");
    EXPECT_EQ(Datastore::volumeKey(0x1A2B3C4D, ""), "1a2b3c4d|no label");
    EXPECT_EQ(Datastore::volumeKey(0x0012ABCD, "My Photos"), "12abcd|my photos");
    EXPECT_EQ(Datastore::volumeKey(0, "ÄPFEL"), "0|äpfel");
}

TEST(MountTable, EscapedFieldsAreDecoded) {
    struct Case {
        QByteArray field;
        QString decoded;
    };
    // A backslash followed by three octal digits decodes to one byte: \040 is space, \011 tab,
    // \012 newline and \134 backslash. A short sequence, or one with a non-octal digit, stays as
    // written. The bytes are read as UTF-8, so the Ü survives.
    const Case cases[] = {
        {"/media/anna/My\\040Photos", "/media/anna/My Photos"},
        {"/srv/tab\\011and\\134back", "/srv/tab\tand\\back"},
        {"/srv/new\\012line", "/srv/new\nline"},
        {"/srv/Fotos\\040\xc3\x9c", "/srv/Fotos Ü"},
        {"/srv/short\\04", "/srv/short\\04"},
        {"/srv/not\\089octal", "/srv/not\\089octal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field.toStdString());
        EXPECT_EQ(Datastore::decodeMountField(c.field), c.decoded);
    }
}

TEST(MountTable, LinesAreSplitAtTheSeparator) {
    // Only the first line survives. A line needs the - separator with a type and a source after
    // it, and a numeric major:minor device. The optional fields before the separator, here
    // master:1 shared:2, may vary in number.
    const auto entries = Datastore::parseMountInfo(
        "36 35 98:0 /mnt1 /mnt/my\\040disk rw,noatime master:1 shared:2 - ext3 /dev/root "
        "rw,errors=continue\n"
        "garbage line\n"
        "37 35 98:1 / /no/type rw\n"
        "38 35 x:y / /bad/device rw - ext4 /dev/sda1 rw\n");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].device, dev(98, 0));
    // fsRoot is the part of the file system that the mount shows, kept apart from the mount point.
    EXPECT_EQ(entries[0].fsRoot, "/mnt1");
    EXPECT_EQ(entries[0].mountPoint, "/mnt/my disk");
    EXPECT_EQ(entries[0].fileSystem, "ext3");
    EXPECT_EQ(entries[0].source, "/dev/root");
}

TEST(Drives, RecordedTableGivesEveryVolumeItsKey) {
    // Every mount that is not a pseudo file system appears, ordered by root. proc, sysfs, cgroup2,
    // devtmpfs, devpts, binfmt_misc and debugfs are left out, while tmpfs mounts are kept.
    const Drives drives(desktop());
    struct Case {
        QString root;
        QString fileSystem;
        QString label;
        QString key;
    };
    // The keys are written out: caches on disk depend on them never changing.
    const Case expected[] = {
        {"/", "ext4", "", "1b2c3d4e|no label"},
        {"/data", "btrfs", "DATA", "deadbeef|data"},
        {"/dev/shm", "tmpfs", "", "5806c6ed|no label"}, // FNV-1a of "tmpfs\t/dev/shm"
        {"/home", "ext4", "Home", "a0b0c0d|home"},
        {"/media/anna/My Photos", "vfat", "My Photos", "12abcd|my photos"},
        {"/mnt/nas", "nfs4", "", "94dc5cb8|no label"},            // FNV-1a of "nas:/export/pics"
        {"/mnt/pics", "ext4", "Home", "a0b0c0d|home"},            // a folder of /home, bound
        {"/run", "tmpfs", "", "eb4bf4ea|no label"},               // FNV-1a of "tmpfs\t/run"
        {"/srv/tab\tand\\back", "ext2", "", "7a66fbfd|no label"}, // FNV-1a of "/dev/sdc1"
    };
    const std::vector<Drives::Drive> all = drives.drives();
    ASSERT_EQ(all.size(), std::size(expected));
    for (std::size_t i = 0; i < all.size(); ++i) {
        SCOPED_TRACE(expected[i].root.toStdString());
        EXPECT_EQ(all[i].root, expected[i].root);
        EXPECT_EQ(all[i].fileSystem, expected[i].fileSystem);
        EXPECT_EQ(all[i].label, expected[i].label);
        EXPECT_EQ(all[i].key, expected[i].key);
        // No cache row is known until setId assigns one, so every id starts at -1.
        EXPECT_EQ(all[i].id, -1);
        EXPECT_EQ(drives.byRoot(expected[i].root).key, expected[i].key);
    }
    // One volume per key; the bound folder is not a volume of its own.
    const std::vector<Drives::Drive> volumes = drives.volumes();
    // /home and /mnt/pics share the key a0b0c0d|home, so volumes gives one entry fewer than
    // drives, and byKey answers with /home.
    EXPECT_EQ(volumes.size(), std::size(expected) - 1);
    EXPECT_EQ(drives.byKey("a0b0c0d|home").root, "/home");
}

TEST(Drives, PathsResolveToVolumeAndFolderText) {
    Drives drives(desktop());
    struct Case {
        QString path;
        QString root;
        QString folder;
    };
    // The folder text is the mount's fsRoot joined with the part of the path below the mount
    // point, without a trailing slash. For example, /data/2020 gives /@data/2020 because the /data
    // mount shows /@data. A bind mount therefore yields the same text as the mount it binds.
    const Case cases[] = {
        // The root folders of two volumes: both empty, told apart by the key.
        {"/", "/", ""},
        {"/home", "/home", ""},
        {"/home/", "/home", ""},
        {"/home/anna/Pics/2009", "/home", "/anna/Pics/2009"},
        {"/home/anna/pics/2009/", "/home", "/anna/pics/2009"},
        // Not a string prefix: /homework lies on the root volume.
        {"/homework/x", "/", "/homework/x"},
        {"/media/anna/My Photos/Trip", "/media/anna/My Photos", "/Trip"},
        {"/media/anna/My Photos", "/media/anna/My Photos", ""},
        // Through the bind mount: the same folder text as through /home.
        {"/mnt/pics/2009", "/mnt/pics", "/anna/pics/2009"},
        {"/mnt/pics", "/mnt/pics", "/anna/pics"},
        {"/mnt/nas/2020/Summer", "/mnt/nas", "/2020/Summer"},
        {"/run/user/1000", "/run", "/user/1000"},
        {"/dev/shm/x", "/dev/shm", "/x"},
        // A btrfs subvolume: its device differs from the table's.
        {"/data/2020", "/data", "/@data/2020"},
        {"/srv/tab\tand\\back/x", "/srv/tab\tand\\back", "/x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // The key check ties each location to the same drive record that byRoot gives for that
        // root.
        const Drives::Location location = drives.locate(c.path);
        EXPECT_EQ(location.drive.root, c.root);
        EXPECT_EQ(location.folder, c.folder);
        EXPECT_EQ(location.drive.key, drives.byRoot(c.root).key);
    }
}

TEST(Drives, FolderTextsTurnBackIntoPaths) {
    const Drives drives(desktop());
    struct Case {
        QString key;
        QString folder;
        QString path;
    };
    // pathOf reverses locate. It takes a mount of the key whose fsRoot holds the folder text and
    // swaps that prefix for the mount point. /@dataset fails because /@data must match whole
    // components. An unknown key or an unmounted part gives an empty path, not an exception.
    const Case cases[] = {
        {"1b2c3d4e|no label", "", "/"},
        {"1b2c3d4e|no label", "/etc", "/etc"},
        {"a0b0c0d|home", "", "/home"},
        {"a0b0c0d|home", "/anna/pics/2009", "/home/anna/pics/2009"},
        {"12abcd|my photos", "/Trip", "/media/anna/My Photos/Trip"},
        {"deadbeef|data", "/@data/2020", "/data/2020"},
        {"deadbeef|data", "/@data", "/data"},
        // No mount shows this part of the file system.
        {"deadbeef|data", "/@other/x", ""},
        {"deadbeef|data", "/@dataset", ""},
        {"ffffffff|gone", "/x", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.key + " " + c.folder).toStdString());
        EXPECT_EQ(drives.pathOf(c.key, c.folder), c.path);
    }
}

TEST(Drives, UnknownRootsKeysAndPathsAreNotFound) {
    Drives drives(desktop());
    // Each lookup must throw EDriveNotFound with this message and origin; a lookup that returns
    // counts as a failure.
    const auto expectNotFound = [](const auto& lookUp, const char* what) {
        SCOPED_TRACE(what);
        try {
            lookUp();
            ADD_FAILURE() << "found";
        } catch (const EDriveNotFound& failure) {
            EXPECT_EQ(failure.message(), "Drive not found");
            EXPECT_EQ(failure.where().file, "Drives");
        }
    };
    expectNotFound([&] { drives.byRoot("/nowhere"); }, "root");
    // /proc is in the table but is a pseudo file system, so it is no drive.
    expectNotFound([&] { drives.byRoot("/proc"); }, "pseudo file system root");
    expectNotFound([&] { drives.byKey("ffffffff|no label"); }, "key");
    expectNotFound([&] { drives.locate(""); }, "empty path");
    // A relative path is refused rather than resolved against the current folder.
    expectNotFound([&] { drives.locate("pics/2009"); }, "relative path");
    expectNotFound([&] { drives.locate("/proc/1/fd"); }, "pseudo file system path");
}

TEST(Drives, AFileSystemMountedLaterIsFoundAfterOneRefresh) {
    auto machine = desktop();
    // The second table adds an exfat stick. The read made at construction still sees only the
    // first table.
    machine->tables.push_back(desktopTable +
                              "40 21 8:65 / /mnt/usb rw,relatime - exfat /dev/sdf1 rw\n");
    machine->uuids.push_back({"5E6F-7A8B", dev(8, 65)});
    machine->blockDevices["/dev/sdf1"] = dev(8, 65);
    machine->folders["/mnt/usb"] = dev(8, 65);
    Drives drives(machine);
    drives.setId("1b2c3d4e|no label", 7);
    // Construction reads the table once; setId does not read it.
    ASSERT_EQ(machine->reads, 1);

    const Drives::Location location = drives.locate("/mnt/usb/DCIM");

    // The probe puts /mnt/usb on device 8:65, which no mount of the first table has, so locate
    // rereads the table once and finds the stick.
    EXPECT_EQ(machine->reads, 2);
    EXPECT_EQ(location.drive.root, "/mnt/usb");
    // The UUID 5E6F-7A8B gives the serial 5e6f7a8b, and with no label the key ends in no label.
    EXPECT_EQ(location.drive.key, "5e6f7a8b|no label");
    EXPECT_EQ(location.drive.id, -1); // no row yet
    EXPECT_EQ(location.folder, "/DCIM");
    // The ids known before stay known.
    EXPECT_EQ(drives.byRoot("/").id, 7);
    // Found now without reading again.
    drives.locate("/mnt/usb/DCIM/100");
    // The refreshed table is kept, so a second path on the stick needs no further read.
    EXPECT_EQ(machine->reads, 2);
}

TEST(Drives, AFileSystemNotInTheTableIsNotFoundAfterOneRefresh) {
    auto machine = desktop();
    machine->folders["/mnt/usb"] = dev(8, 65); // mounted, but never in the table
    Drives drives(machine);

    EXPECT_THROW(drives.locate("/mnt/usb/DCIM"), EDriveNotFound);
    // One reread, then failure: a device that stays absent from the table does not cause repeated
    // refreshes.
    EXPECT_EQ(machine->reads, 2);
}

TEST(Drives, AnUnmountedFileSystemsPathsBelongToTheVolumeBelow) {
    auto machine = desktop();
    machine->folders.erase("/media/anna/My Photos"); // the stick was pulled
    Drives drives(machine);

    const Drives::Location location = drives.locate("/media/anna/My Photos/Trip");

    EXPECT_EQ(location.drive.root, "/");
    // The stick's mount is still in the table, but the probe reports root's device for the path.
    // The path therefore belongs to /, with the full path as folder text and no reread.
    EXPECT_EQ(location.folder, "/media/anna/My Photos/Trip");
    EXPECT_EQ(machine->reads, 1);
}

TEST(Drives, ANestedBtrfsSubvolumeBelongsToItsMount) {
    auto machine = desktop();
    Drives drives(machine);

    const Drives::Location location = drives.locate("/data/snapshots/2024/x");

    EXPECT_EQ(location.drive.root, "/data");
    // Even with the nested subvolume's own device, 0:61, the path lands on the /data mount, and
    // the part below /data is appended to fsRoot /@data.
    EXPECT_EQ(location.folder, "/@data/snapshots/2024/x");
}

TEST(Drives, RefreshDropsIdsAndCoveredMountsGiveWay) {
    auto machine = desktop();
    // The second table mounts /dev/sda2 at /mnt/stack and then a tmpfs over it at the same point.
    machine->tables.push_back(desktopTable + "41 21 8:2 / /mnt/stack rw - ext4 /dev/sda2 rw\n"
                                             "42 41 0:70 / /mnt/stack rw - tmpfs tmpfs rw\n");
    Drives drives(machine);
    drives.setId("a0b0c0d|home", 3);
    // Ids are kept per volume key, so the bind mount /mnt/pics sees the id set for /home.
    EXPECT_EQ(drives.byRoot("/mnt/pics").id, 3); // one id for all mounts of a key

    drives.refresh();

    // refresh discards every id, so ids must be set again after it.
    EXPECT_EQ(drives.byRoot("/home").id, -1);
    // Of two mounts at one point, the later line in the table wins, being the one that is visible.
    EXPECT_EQ(drives.byRoot("/mnt/stack").fileSystem, "tmpfs");
}

TEST(Drives, LookupsAndRefreshesMayRunOnManyThreads) {
    auto machine = desktop();
    Drives drives(machine);
    std::atomic<int> wrong{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        // Four readers resolve the bind-mounted path 500 times each while a fifth thread refreshes
        // and sets ids. A lookup that saw a half-built table would show up as a wrong folder or
        // key.
        workers.emplace_back([&] {
            for (int i = 0; i < 500; ++i) {
                const Drives::Location location = drives.locate("/mnt/pics/2009");
                if (location.folder != "/anna/pics/2009" || location.drive.key != "a0b0c0d|home") {
                    ++wrong;
                }
            }
        });
    }
    workers.emplace_back([&] {
        for (int i = 0; i < 100; ++i) {
            drives.refresh();
            drives.setId("a0b0c0d|home", i);
        }
    });
    for (std::thread& worker : workers) {
        worker.join();
    }
    EXPECT_EQ(wrong, 0);
    // The last setId, with 99, comes after the last refresh, so it is the id that remains.
    EXPECT_EQ(drives.byRoot("/home").id, 99);
}

// The running machine, checked against util-linux's findmnt.
TEST(Drives, TheMachinesTableAgreesWithFindmnt) {
    const QString findmnt = QStandardPaths::findExecutable("findmnt");
    if (findmnt.isEmpty()) {
        GTEST_SKIP() << "findmnt is not installed";
    }
    QProcess process;
    // -J gives JSON and -l a flat list instead of a tree. The columns match the fields compared
    // below.
    process.start(findmnt, {"-J", "-l", "-o", "TARGET,FSTYPE,SOURCE,FSROOT,UUID,LABEL"});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QJsonArray systems =
        QJsonDocument::fromJson(process.readAllStandardOutput())["filesystems"].toArray();
    ASSERT_FALSE(systems.isEmpty());

    // Other tests may mount and unmount meanwhile: only mount points present
    // before and after findmnt ran are compared.
    const Drives before;
    std::map<QString, QJsonObject> last; // a later mount covers an earlier one
    for (const auto& value : systems) {
        const QJsonObject system = value.toObject();
        // Pseudo file systems are dropped with the same predicate Drives uses, so both sides list
        // the same kinds of mount.
        if (!Datastore::isPseudoFileSystem(system["fstype"].toString())) {
            last[system["target"].toString()] = system;
        }
    }
    const Drives after;
    std::size_t checked = 0;
    for (const Drives::Drive& drive : after.drives()) {
        SCOPED_TRACE(drive.root.toStdString());
        try {
            // Roots that Drives did not know before findmnt ran are skipped.
            before.byRoot(drive.root);
        } catch (const EDriveNotFound&) {
            continue;
        }
        const auto found = last.find(drive.root);
        ASSERT_NE(found, last.end());
        const QJsonObject& system = found->second;
        EXPECT_EQ(drive.fileSystem, system["fstype"].toString());
        EXPECT_EQ(drive.fsRoot, system["fsroot"].toString());
        // The UUID and label as udev names them; findmnt may read more.
        const QString uuid = system["uuid"].toString();
        if (!uuid.isEmpty() && QFileInfo::exists("/dev/disk/by-uuid/" + uuid)) {
            EXPECT_EQ(drive.serial, Datastore::serialFromUuid(uuid));
        }
        QString label = system["label"].toString();
        // udev writes / and space in link names as \x2f and \x20. The label is compared only when
        // such a link exists, since Drives takes labels from those links.
        label.replace("/", "\\x2f").replace(" ", "\\x20");
        if (!label.isEmpty() && QFileInfo::exists("/dev/disk/by-label/" + label)) {
            EXPECT_EQ(drive.label, system["label"].toString());
        }
        ++checked;
    }
    // At least one drive must have been compared, so an empty overlap fails.
    EXPECT_GT(checked, 0u);
}

TEST(Drives, ATmpfsMountedAfterStartIsFound) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString disk = temp.path() + "/new disk"; // written \040 in the table
    ASSERT_TRUE(QDir().mkpath(disk));
    // Drives is built before the mount, so finding the tmpfs relies on the reread that locate
    // makes for an unknown device.
    Drives drives;
    // Mounting needs privileges the test may lack; it skips then.
    const Tmpfs tmpfs(disk, "size=1m");
    if (!tmpfs.mounted()) {
        GTEST_SKIP() << "cannot mount a tmpfs here: " << tmpfs.error();
    }
    ASSERT_TRUE(QDir().mkpath(disk + "/DCIM"));

    // The trailing slash is dropped from the folder text, and the mount point itself gives an
    // empty folder.
    const Drives::Location location = drives.locate(disk + "/DCIM/100/");

    EXPECT_EQ(location.drive.root, disk);
    EXPECT_EQ(location.drive.fileSystem, "tmpfs");
    EXPECT_EQ(location.folder, "/DCIM/100");
    EXPECT_EQ(drives.locate(disk).folder, "");
    // Its parent folder is on another volume.
    EXPECT_NE(drives.locate(temp.path()).drive.root, disk);
}
