// SPDX-License-Identifier: GPL-3.0-or-later
#include "cache/Drives.h"

#include <QDir>
#include <QList>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace Datastore {

// The outer message is always "Drive not found"; lookedUp becomes the inner text, so the path or
// key that failed travels with the exception.
EDriveNotFound::EDriveNotFound(const QString& lookedUp, SourcePosition where)
    : Threads::Exception(QStringLiteral("Drive not found"), lookedUp, where) {}

// Copies the exception as its dynamic type, so a stored copy rethrown later through raise() still
// throws EDriveNotFound and not the base Threads::Exception.
std::unique_ptr<Threads::Exception> EDriveNotFound::clone() const {
    return std::make_unique<EDriveNotFound>(*this);
}

// Throws a copy of *this by value, so a handler catching Threads::Exception by reference still
// receives the derived type.
void EDriveNotFound::raise() const {
    throw *this;
}

// Each byte is XORed in before the multiply, which is the 1a order; the unsigned 32-bit multiply
// wraps modulo 2^32. An empty array returns the offset basis unchanged.
std::uint32_t fnv1a32(const QByteArray& bytes) noexcept {
    std::uint32_t hash = 0x811c9dc5u;
    for (const char byte : bytes) {
        // The cast to unsigned char stops bytes 0x80..0xff from being sign-extended, which would
        // otherwise flip the upper 24 bits of the hash as well.
        hash ^= static_cast<unsigned char>(byte);
        hash *= 0x01000193u;
    }
    return hash;
}

// Shifts each hexadecimal digit into the low nibble, left to right, and skips every other
// character, non-ASCII included. "0012-ABCD" gives 0,0,1,2,a,b,c,d, which is 0x0012abcd. With
// fewer than 8 digits the value is smaller: "ab" gives 0xab.
std::optional<std::uint32_t> serialFromUuid(const QString& uuid) noexcept {
    std::uint32_t serial = 0;
    int digits = 0;
    for (const QChar c : uuid) {
        // This is checked before the next character is looked at, so a ninth digit is never read.
        // Eight digits fill exactly 32 bits, so the shifts lose nothing.
        if (digits == 8) {
            break;
        }
        const char16_t u = c.unicode();
        int value = -1;
        if (u >= u'0' && u <= u'9') {
            value = u - u'0';
        } else if (u >= u'a' && u <= u'f') {
            value = u - u'a' + 10;
        } else if (u >= u'A' && u <= u'F') {
            value = u - u'A' + 10;
        }
        if (value >= 0) {
            serial = (serial << 4) | static_cast<std::uint32_t>(value);
            ++digits;
        }
    }
    // Only a text with no digit at all is empty. "0000" returns 0, which is a real serial, so
    // callers must test whether a value is present, not whether it is zero.
    if (digits == 0) {
        return std::nullopt;
    }
    return serial;
}

// QString::number in base 16 writes lower-case digits without leading zeros: 0x00ab0001 becomes
// "ab0001". The label is lower-cased too, so labels that differ only in case share one key.
QString volumeKey(std::uint32_t serial, const QString& label) {
    const QString shown = label.isEmpty() ? QStringLiteral("No Label") : label;
    return (QString::number(serial, 16) + u'|' + shown).toLower();
}

// Only a backslash followed by three octal digits is an escape. Its value is made of three 3-bit
// groups: \040 is 0*64 + 4*8 + 0 = 32, a space. A lone backslash or a short tail is copied as it
// is. The decoding is done on bytes before the UTF-8 conversion, so escaped bytes of a multi-byte
// character join up again.
QString decodeMountField(const QByteArray& field) {
    const auto octal = [](char x) { return x >= '0' && x <= '7'; };
    QByteArray bytes;
    bytes.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) &&
            octal(field[i + 2]) && octal(field[i + 3])) {
            bytes.append(static_cast<char>(((field[i + 1] - '0') << 6) |
                                           ((field[i + 2] - '0') << 3) | (field[i + 3] - '0')));
            // Together with the loop's ++i, this steps past the backslash and its three digits.
            i += 3;
            continue;
        }
        bytes.append(field[i]);
    }
    return QString::fromUtf8(bytes);
}

// Fields are split on single spaces; spaces inside a field arrive as \040, so the split holds. A
// trailing newline produces an empty last line, which has fewer than 10 fields and is dropped. Ten
// is the smallest valid line: six fixed fields, "-", then type, source and super options.
std::vector<MountEntry> parseMountInfo(const QByteArray& text) {
    std::vector<MountEntry> entries;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // id, parent, major:minor, root, mount point, options, optional
        // fields..., "-", type, source, super options.
        if (fields.size() < 10) {
            continue;
        }
        qsizetype dash = -1;
        // The search starts at index 6 because the first six fields are fixed and the number of
        // optional fields varies from line to line.
        for (qsizetype i = 6; i < fields.size(); ++i) {
            if (fields[i] == "-") {
                dash = i;
                break;
            }
        }
        // The source sits at dash + 2, so that field must exist; the super-options field after it
        // is never read.
        if (dash < 0 || dash + 2 >= fields.size()) {
            continue;
        }
        const QList<QByteArray> numbers = fields[2].split(':');
        bool majorOk = false;
        bool minorOk = false;
        // If the field has no single colon or is not numeric, an ok flag stays false and the line
        // is skipped. "8:17" gives major 8 and minor 17.
        const unsigned int major = numbers.size() == 2 ? numbers[0].toUInt(&majorOk) : 0;
        const unsigned int minor = numbers.size() == 2 ? numbers[1].toUInt(&minorOk) : 0;
        if (!majorOk || !minorOk) {
            continue;
        }
        MountEntry entry;
        // makedev packs the pair into the same dev_t form that stat reports, so entry.device
        // compares directly with st_dev and st_rdev values.
        entry.device = makedev(major, minor);
        entry.fsRoot = decodeMountField(fields[3]);
        entry.mountPoint = decodeMountField(fields[4]);
        entry.fileSystem = decodeMountField(fields[dash + 1]);
        entry.source = decodeMountField(fields[dash + 2]);
        // A mount point that is not absolute is dropped, since lookups later match absolute paths
        // against mount points by prefix.
        if (!entry.mountPoint.startsWith(u'/')) {
            continue;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

// The name is lower-cased before lookup. Types not in the set, such as "tmpfs" or "fuse.sshfs",
// stay volumes.
bool isPseudoFileSystem(const QString& fileSystem) {
    // cgroup2 is the second version of cgroup, the same kind of table.
    static const QSet<QString> pseudo = {
        "proc",     "sysfs",       "cgroup",     "cgroup2",    "devpts", "devtmpfs", "mqueue",
        "debugfs",  "tracefs",     "securityfs", "pstore",     "bpf",    "autofs",   "fusectl",
        "configfs", "binfmt_misc", "hugetlbfs",  "rpc_pipefs", "nsfs"};
    return pseudo.contains(fileSystem.toLower());
}

namespace {

// The path without its trailing "/" (but "/" stays "/").
QString withoutTrailingSlash(QString path) {
    // Loops so that "/a//" becomes "/a". The size guard keeps "/" as it is and turns "//" into
    // "/".
    while (path.size() > 1 && path.endsWith(u'/')) {
        path.chop(1);
    }
    return path;
}

// True when prefix is path or a whole-component prefix of it.
bool isBelow(const QString& path, const QString& prefix) {
    // Root holds every absolute path. The general test below would require a "/" right after the
    // prefix and would reject "/etc".
    if (prefix == u"/") {
        return path.startsWith(u'/');
    }
    // The character after the prefix must be "/", so "/mnt/a" holds "/mnt/a/x" but not "/mnt/ab".
    // The prefix is expected to have no trailing slash.
    return path == prefix ||
           (path.startsWith(prefix) && path.size() > prefix.size() && path[prefix.size()] == u'/');
}

// udev writes unsafe bytes of link names as \xHH ("My\x20Photos").
QString decodeUdevName(const QString& name) {
    // Works on UTF-8 bytes, so several \xHH escapes in a row can rebuild one multi-byte character.
    // A malformed escape such as "\xZZ" fails toInt and is copied literally.
    const QByteArray raw = name.toUtf8();
    QByteArray bytes;
    bytes.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        // The condition i + 3 < size makes sure both hex digits exist before mid() reads them.
        if (raw[i] == '\\' && i + 3 < raw.size() && raw[i + 1] == 'x') {
            bool ok = false;
            const int value = raw.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                bytes.append(static_cast<char>(value));
                // Together with the loop's ++i, this skips all four characters of the escape.
                i += 3;
                continue;
            }
        }
        bytes.append(raw[i]);
    }
    return QString::fromUtf8(bytes);
}

// A source that names no particular file system ("tmpfs", "none").
bool isBareWord(const QString& source) {
    // A device path ("/dev/sdb1") contains "/" and a network source ("server:/export") contains
    // ":". Any other source is treated as generic.
    return !source.contains(u'/') && !source.contains(u':');
}

// Reads the live system with POSIX calls. It has no fields, so the single shared instance can be
// used from any thread.
class SystemProbe final : public Drives::Probe {
public:
    // Reads in 16 KiB chunks until read returns 0. A read interrupted by a signal is retried; any
    // other error stops and keeps what was read so far. If the open fails, the text is empty,
    // which parses to no mounts.
    QByteArray mountTable() const override {
        QByteArray text;
        const int fd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            return text;
        }
        char buffer[16384];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got <= 0) {
                break;
            }
            text.append(buffer, got);
        }
        ::close(fd);
        return text;
    }

    // fstatat without AT_SYMLINK_NOFOLLOW follows each link, so st_rdev is the number of the
    // target block device. Links whose target is missing or is not a block device are skipped. A
    // missing folder, for example no labelled disks, gives an empty list.
    std::vector<Drives::DiskLink> diskLinks(const QString& folder) const override {
        std::vector<Drives::DiskLink> links;
        const QByteArray path = "/dev/disk/" + QFile::encodeName(folder);
        DIR* dir = ::opendir(path.constData());
        if (dir == nullptr) {
            return links;
        }
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..") {
                continue;
            }
            struct stat target {};
            if (::fstatat(dirfd(dir), entry->d_name, &target, 0) == 0 && S_ISBLK(target.st_mode)) {
                links.push_back({QFile::decodeName(name), target.st_rdev});
            }
        }
        ::closedir(dir);
        return links;
    }

    // Only absolute sources are tried. "tmpfs" or "server:/export" give nothing, and read() then
    // falls back to the number from the mount table.
    std::optional<std::uint64_t> blockDevice(const QString& source) const override {
        if (!source.startsWith(u'/')) {
            return std::nullopt;
        }
        struct stat status {};
        if (::stat(QFile::encodeName(source).constData(), &status) != 0 ||
            !S_ISBLK(status.st_mode)) {
            return std::nullopt;
        }
        return status.st_rdev;
    }

    // Example: for "/media/u/Photos/new/a.jpg" where "new" does not exist, stat fails twice. That
    // leaves rest "/new/a.jpg" and existing "/media/u/Photos". The existing part is resolved with
    // realpath, the rest is appended, and the device comes from the existing parent.
    std::optional<Drives::PathState> pathState(const QString& path) const override {
        // Walk up to the nearest existing parent; what lies below it does not
        // exist, so it holds no link and is only cleaned as text.
        QString existing = path;
        QString rest;
        struct stat status {};
        // When the loop ends, status holds the stat of the last path that succeeded, which is
        // where the returned device comes from.
        while (::stat(QFile::encodeName(existing).constData(), &status) != 0) {
            if (existing == u"/") {
                return std::nullopt;
            }
            const qsizetype slash = existing.lastIndexOf(u'/');
            rest.prepend(existing.mid(slash));
            // A slash at index 0 means the parent is root; left(0) would give an empty string
            // instead.
            existing = slash == 0 ? QStringLiteral("/") : existing.left(slash);
        }
        // With a null buffer, realpath allocates the result, so it is released with std::free.
        char* real = ::realpath(QFile::encodeName(existing).constData(), nullptr);
        if (real == nullptr) {
            return std::nullopt;
        }
        QString resolved = QFile::decodeName(real);
        std::free(real);
        if (!rest.isEmpty()) {
            // cleanPath removes "." and ".." from the missing tail as text only; no links can lie
            // below a path that does not exist.
            resolved = QDir::cleanPath(resolved + rest);
        }
        return Drives::PathState{resolved, status.st_dev};
    }

    std::optional<std::uint64_t> deviceOf(const QString& path) const override {
        struct stat status {};
        if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
            return std::nullopt;
        }
        return status.st_dev;
    }
};

} // namespace

// Traced: ("/mnt/pics", "/u/pics", "/mnt/pics/a") gives relative "/a", then "/u/pics/a". For the
// root mount, the path stays whole, and "/" alone becomes empty. The mount point itself gives ""
// by mid().
QString folderText(const QString& mountPoint, const QString& fsRoot, const QString& path) {
    QString relative = mountPoint == u"/" ? path : path.mid(mountPoint.size());
    if (relative == u"/") {
        relative.clear();
    }
    const QString shown = withoutTrailingSlash(fsRoot);
    // A root of "/", an empty root or a relative root adds nothing in front, so for an ordinary
    // mount the folder text is the relative path alone.
    if (shown.isEmpty() || shown == u"/" || !shown.startsWith(u'/')) {
        return relative;
    }
    return shown + relative;
}

// A function-local static is built once, with initialization that is thread-safe under C++11.
// Every Drives built with the default argument shares it.
std::shared_ptr<const Drives::Probe> Drives::systemProbe() {
    static const std::shared_ptr<const Probe> probe = std::make_shared<SystemProbe>();
    return probe;
}

// The first read needs no lock, because no other thread can reach the object before the
// constructor returns.
Drives::Drives(std::shared_ptr<const Probe> probe) : probe_(std::move(probe)) {
    table_ = read();
}

// Uses only probe_ and local data, so reload can call it without holding mutex_ and only takes the
// lock to install the result.
Drives::Table Drives::read() const {
    std::map<std::uint64_t, QString> uuids;
    for (const DiskLink& link : probe_->diskLinks(QStringLiteral("by-uuid"))) {
        // emplace keeps the first link when two links name one device.
        uuids.emplace(link.device, decodeUdevName(link.name));
    }
    std::map<std::uint64_t, QString> labels;
    for (const DiskLink& link : probe_->diskLinks(QStringLiteral("by-label"))) {
        labels.emplace(link.device, decodeUdevName(link.name));
    }

    // A later mount on the same mount point covers the earlier one.
    std::map<QString, Drive> byPoint;
    for (const MountEntry& entry : parseMountInfo(probe_->mountTable())) {
        if (isPseudoFileSystem(entry.fileSystem)) {
            continue;
        }
        Drive drive;
        drive.root = withoutTrailingSlash(entry.mountPoint);
        drive.fileSystem = entry.fileSystem.toLower();
        drive.source = entry.source;
        // A relative fsRoot is taken to mean the whole file system.
        drive.fsRoot = entry.fsRoot.startsWith(u'/') ? withoutTrailingSlash(entry.fsRoot)
                                                     : QStringLiteral("/");
        drive.device = entry.device;

        // The block device behind the mount: the source's device number when
        // the source is a device node (btrfs shows an anonymous number in the
        // table), else the table's number.
        const std::uint64_t block = probe_->blockDevice(entry.source).value_or(entry.device);
        // Fallback example: tmpfs at /run/a hashes "tmpfs\t/run/a" and tmpfs at /run/b hashes
        // another text, so the two keys differ. "server:/export" hashes on its own, so the share
        // keeps one key at any mount point.
        std::optional<std::uint32_t> serial;
        if (const auto uuid = uuids.find(block); uuid != uuids.end()) {
            // A UUID without any hex digit still yields nothing here, and the hash is used
            // instead.
            serial = serialFromUuid(uuid->second);
        }
        if (!serial) {
            const QString hashed =
                isBareWord(entry.source) ? entry.source + u'\t' + drive.root : entry.source;
            serial = fnv1a32(hashed.toUtf8());
        }
        drive.serial = *serial;
        // The label is looked up by the same block device as the UUID, so both describe one disk.
        if (const auto label = labels.find(block); label != labels.end()) {
            drive.label = label->second;
        }
        drive.key = volumeKey(drive.serial, drive.label);
        byPoint[drive.root] = std::move(drive);
    }

    // Indices follow the order of the map, so mounts is sorted by mount point and every byRoot
    // value indexes into it.
    Table table;
    for (auto& [point, drive] : byPoint) {
        table.byRoot.emplace(point, table.mounts.size());
        table.mounts.push_back(std::move(drive));
    }
    // A key's preferred mount shows the whole file system; then the one with
    // the shortest shown directory; then the first mount point.
    for (std::size_t i = 0; i < table.mounts.size(); ++i) {
        const Drive& drive = table.mounts[i];
        // emplace keeps the first index for a key. A later mount replaces it only with a strictly
        // shorter fsRoot, so "/" (size 1) beats any subdirectory, and a tie keeps the earlier
        // mount point.
        const auto [known, inserted] = table.byKey.emplace(drive.key, i);
        if (!inserted && drive.fsRoot.size() < table.mounts[known->second].fsRoot.size()) {
            known->second = i;
        }
    }
    return table;
}

// The system is read outside the lock so lookups keep running. generation_ is sampled first, so a
// table installed in the meantime by another thread can be noticed.
void Drives::reload(bool keepIds) {
    std::uint64_t before = 0;
    {
        std::shared_lock lock(mutex_);
        before = generation_;
    }
    Table fresh = read();
    std::unique_lock lock(mutex_);
    // With keepIds false (refresh), the fresh table always replaces the current one, and every
    // recorded id is dropped.
    if (keepIds) {
        // Another lookup installed a table read after this one began: it is
        // at least as new, and it keeps what was recorded since.
        if (generation_ != before) {
            return;
        }
        // An id carries over only while its key is still mounted; a key that vanished loses its
        // id.
        for (const auto& [key, id] : table_.ids) {
            if (fresh.byKey.count(key) != 0) {
                fresh.ids.emplace(key, id);
            }
        }
    }
    table_ = std::move(fresh);
    ++generation_;
}

void Drives::refresh() {
    reload(false);
}

// Returns a copy with its id filled from ids; a key without a recorded id keeps the default -1.
Drives::Drive Drives::withId(const Table& table, std::size_t index) const {
    Drive drive = table.mounts[index];
    if (const auto id = table.ids.find(drive.key); id != table.ids.end()) {
        drive.id = id->second;
    }
    return drive;
}

// A trailing slash is stripped the same way read() stripped the stored roots, so
// "/media/u/Photos/" finds "/media/u/Photos".
Drives::Drive Drives::byRoot(const QString& root) const {
    std::shared_lock lock(mutex_);
    const auto found = table_.byRoot.find(withoutTrailingSlash(root));
    if (found == table_.byRoot.end()) {
        throw EDriveNotFound(root);
    }
    return withId(table_, found->second);
}

Drives::Drive Drives::byKey(const QString& key) const {
    std::shared_lock lock(mutex_);
    const auto found = table_.byKey.find(key);
    if (found == table_.byKey.end()) {
        throw EDriveNotFound(key);
    }
    return withId(table_, found->second);
}

// Tries three rules in order: a mount whose table device matches, then the deepest mount if its
// root's live device matches, then, only after a refresh, the deepest mount if it is btrfs.
std::optional<Drives::Location> Drives::find(const Table& table, const PathState& state,
                                             bool afterRefresh) const {
    // The mounts holding the path, deepest first.
    std::vector<std::size_t> holding;
    for (std::size_t i = 0; i < table.mounts.size(); ++i) {
        if (isBelow(state.realPath, table.mounts[i].root)) {
            holding.push_back(i);
        }
    }
    // All holding roots are prefixes of one path, so a longer root is deeper. Two equal lengths
    // would mean equal roots, which byPoint rules out, so the order is total.
    std::sort(holding.begin(), holding.end(), [&](std::size_t a, std::size_t b) {
        return table.mounts[a].root.size() > table.mounts[b].root.size();
    });
    const auto located = [&](std::size_t index) {
        const Drive& drive = table.mounts[index];
        return Location{withId(table, index), folderText(drive.root, drive.fsRoot, state.realPath)};
    };
    // The device as the mount table gives it.
    for (const std::size_t index : holding) {
        if (table.mounts[index].device == state.device) {
            return located(index);
        }
    }
    // Some file systems (btrfs subvolumes) give their files another device
    // number than the mount table shows; the mount point itself has it.
    if (!holding.empty()) {
        const std::size_t deepest = holding.front();
        // If stat of the root fails, the empty optional never equals a device, and the next rule
        // is tried.
        if (probe_->deviceOf(table.mounts[deepest].root) == state.device) {
            return located(deepest);
        }
        // A btrfs subvolume that is not mounted by itself has a device number
        // of its own; it belongs to the btrfs mount above it. Only trusted
        // with a fresh table, so that a newly mounted file system is not
        // taken for its parent.
        if (afterRefresh && table.mounts[deepest].fileSystem == u"btrfs") {
            return located(deepest);
        }
    }
    return std::nullopt;
}

// The first search holds only the shared lock, and that lock is released before reload takes the
// unique lock. A shared_mutex cannot be upgraded, so holding it would deadlock.
Drives::Location Drives::locate(const QString& path) {
    if (!path.startsWith(u'/')) {
        throw EDriveNotFound(path);
    }
    // pathState touches the disk, so it runs before any lock is taken.
    const std::optional<PathState> state = probe_->pathState(path);
    if (!state) {
        throw EDriveNotFound(path);
    }
    {
        std::shared_lock lock(mutex_);
        if (auto location = find(table_, *state, false)) {
            return *location;
        }
    }
    // Not on any volume the table knows: a file system mounted since the last
    // refresh. Read the table once more and look again.
    reload(true);
    std::shared_lock lock(mutex_);
    // The second search may see a table installed by another thread's reload; afterRefresh is true
    // either way, because that table is at least as new.
    if (auto location = find(table_, *state, true)) {
        return *location;
    }
    throw EDriveNotFound(path);
}

// Example: a key mounted at "/" with fsRoot "/" and at "/mnt/pics" with fsRoot "/u/pics", and
// folder "/u/pics/a". Both mounts qualify; the whole mount wins and gives "/u/pics/a". With only
// the second mount, inside is "/a" and the result is "/mnt/pics/a".
QString Drives::pathOf(const QString& key, const QString& folder) const {
    std::shared_lock lock(mutex_);
    const Drive* best = nullptr;
    for (const Drive& drive : table_.mounts) {
        if (drive.key != key) {
            continue;
        }
        const bool whole = drive.fsRoot == u"/";
        // A whole-component test like isBelow's, so fsRoot "/u/pic" does not take "/u/pics".
        if (!whole && !(folder == drive.fsRoot || folder.startsWith(drive.fsRoot + u'/'))) {
            continue;
        }
        // The shortest fsRoot is preferred, then the shortest mount point; among full ties, the
        // first mount in mount-point order stays.
        if (best == nullptr || drive.fsRoot.size() < best->fsRoot.size() ||
            (drive.fsRoot.size() == best->fsRoot.size() && drive.root.size() < best->root.size())) {
            best = &drive;
        }
    }
    if (best == nullptr) {
        return {};
    }
    const QString inside = best->fsRoot == u"/" ? folder : folder.mid(best->fsRoot.size());
    if (best->root == u"/") {
        // The folder text "" at the root mount means the file system's root, which is "/".
        return inside.isEmpty() ? QStringLiteral("/") : inside;
    }
    return best->root + inside;
}

std::vector<Drives::Drive> Drives::drives() const {
    std::shared_lock lock(mutex_);
    std::vector<Drive> all;
    all.reserve(table_.mounts.size());
    for (std::size_t i = 0; i < table_.mounts.size(); ++i) {
        all.push_back(withId(table_, i));
    }
    return all;
}

// read() put every mount's key into byKey, so at() finds each one. Only the index byKey prefers is
// kept, one per key.
std::vector<Drives::Drive> Drives::volumes() const {
    std::shared_lock lock(mutex_);
    std::vector<Drive> all;
    for (std::size_t i = 0; i < table_.mounts.size(); ++i) {
        if (table_.byKey.at(table_.mounts[i].key) == i) {
            all.push_back(withId(table_, i));
        }
    }
    return all;
}

// The key need not be mounted; it is stored anyway. refresh() drops it, and reload(true) keeps it
// only while the key is still mounted.
void Drives::setId(const QString& key, std::int64_t id) {
    std::unique_lock lock(mutex_);
    table_.ids[key] = id;
}

} // namespace Datastore
