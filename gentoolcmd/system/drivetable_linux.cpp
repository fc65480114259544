/*
 * Builds the drive list from the kernel's mount table and ejects media. Each mount line is split,
 * unescaped and filtered, then classified by file system type or by what sysfs says of its device.
 * The result is sorted by path, which gives the order in which drives are searched. The device
 * path kept in each entry is what NativeEject later works on.
 */
#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "gentoolcmd/drivetable.h"
#include "gentoolcmd/nativefs.h"
#include "system/spawn.h"

namespace gentoolcmd::detail {
namespace {

namespace fs = std::filesystem;

// Kernel views and services, not drives.
constexpr std::array<std::string_view, 24> kPseudo = {
    "proc",    "sysfs",    "devtmpfs",   "devpts",      "cgroup",      "cgroup2",
    "pstore",  "bpf",      "securityfs", "debugfs",     "tracefs",     "configfs",
    "fusectl", "mqueue",   "hugetlbfs",  "binfmt_misc", "autofs",      "rpc_pipefs",
    "nsfs",    "efivarfs", "selinuxfs",  "nfsd",        "fuse.portal", "fuse.gvfsd-fuse"};

// Tested before any device lookup, since these mounts have no local block device.
constexpr std::array<std::string_view, 19> kNetwork = {
    "nfs",        "nfs4",       "cifs",        "smb3",      "smbfs",          "ncpfs",
    "afs",        "coda",       "9p",          "ceph",      "glusterfs",      "lustre",
    "davfs",      "fuse.sshfs", "fuse.rclone", "fuse.s3fs", "fuse.glusterfs", "fuse.davfs2",
    "fuse.cephfs"};

// File systems that live on a disk, for mounts whose device is not found.
constexpr std::array<std::string_view, 20> kDisk = {
    "ext2",     "ext3", "ext4",  "xfs",     "btrfs",    "vfat",    "msdos",
    "exfat",    "ntfs", "ntfs3", "fuseblk", "hfs",      "hfsplus", "jfs",
    "reiserfs", "f2fs", "zfs",   "overlay", "squashfs", "erofs"};

template <size_t N>
bool In(const std::array<std::string_view, N>& list, std::string_view v) {
    return std::find(list.begin(), list.end(), v) != list.end();
}

// Mount table fields escape blanks, tabs, newlines and backslashes as \ooo.
std::string Unescape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        const auto octal = [&](size_t k) { return s[k] >= '0' && s[k] <= '7'; };
        // For "\040" the digits give 0 * 64 + 4 * 8 + 0 = 32, a blank. An incomplete or non-octal
        // sequence is kept as it stands.
        if (s[i] == '\\' && i + 3 < s.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
            out += static_cast<char>(((s[i + 1] - '0') << 6) | ((s[i + 2] - '0') << 3) |
                                     (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Only the first line is read. A missing file gives an empty string, so the comparisons in
// BlockKind simply do not match.
std::string ReadSmallFile(const fs::path& p) {
    std::ifstream in(p);
    std::string s;
    std::getline(in, s);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// The kind of a block device from its facts in sysfs; nullopt when unknown.
std::optional<int32_t> BlockKind(const fs::path& sysRoot, const std::string& majMin,
                                 const std::string& source) {
    std::error_code ec;
    fs::path dev;
    // Major number 0 marks mounts without a block device of their own, such as btrfs or overlay;
    // those are looked up by source name instead.
    if (!majMin.empty() && majMin.rfind("0:", 0) != 0)
        dev = fs::canonical(sysRoot / "dev" / "block" / majMin, ec);
    if (dev.empty() || ec) {
        if (source.rfind("/dev/", 0) != 0) return std::nullopt;
        fs::path real = fs::canonical(source, ec);
        if (ec) real = source;
        ec.clear();
        dev = fs::canonical(sysRoot / "class" / "block" / real.filename(), ec);
        if (ec) return std::nullopt;
    }
    // A partition's directory lies inside its disk's, and the facts read below belong to the disk:
    // for sda1 they are found under sda.
    const fs::path disk = fs::exists(dev / "partition", ec) ? dev.parent_path() : dev;
    const std::string name = disk.filename().string();
    // SCSI device type 5 is a CD or DVD drive.
    if (name.rfind("sr", 0) == 0 || ReadSmallFile(disk / "device" / "type") == "5")
        return drive_type::CdRom;
    if (name.rfind("fd", 0) == 0) return drive_type::Removable;
    if (ReadSmallFile(disk / "removable") == "1") return drive_type::Removable;
    // Cards and soldered eMMC chips share the mmcblk name; only type "SD" counts as removable.
    if (name.rfind("mmcblk", 0) == 0 && ReadSmallFile(disk / "device" / "type") == "SD")
        return drive_type::Removable;
    return drive_type::Fixed;
}

// The order matters: a disc image mounted from a hard disk is still CdRom, because its file system
// type is tested before the device. The kDisk list decides only when BlockKind finds nothing.
int32_t Classify(const fs::path& sysRoot, const std::string& type, const std::string& majMin,
                 const std::string& source) {
    if (In(kNetwork, type)) return drive_type::Remote;
    if (type == "tmpfs" || type == "ramfs") return drive_type::RamDisk;
    if (type == "iso9660" || type == "udf") return drive_type::CdRom;
    if (const auto kind = BlockKind(sysRoot, majMin, source)) return *kind;
    return In(kDisk, type) ? drive_type::Fixed : drive_type::Unknown;
}

}  // namespace

std::vector<DriveEntry> ReadDriveTable(std::string_view mountinfo, const std::string& sysRoot) {
    std::vector<DriveEntry> out;
    std::istringstream lines{std::string(mountinfo)};
    std::string line;
    while (std::getline(lines, line)) {
        // id parent major:minor root mount-point options [optional...] - type source super-options
        std::istringstream f(line);
        std::string id, parent, majMin, root, point, options, word, type, source;
        if (!(f >> id >> parent >> majMin >> root >> point >> options)) continue;
        // The number of optional fields varies, so words are skipped up to the lone "-". A line
        // that ends without one is dropped by the next test.
        while (f >> word && word != "-") {
        }
        if (word != "-" || !(f >> type)) continue;
        f >> source;
        // Unescaping has to follow the splitting, or a blank in a mount point would cut the field
        // in two.
        type = Unescape(type);
        source = Unescape(source);
        point = Unescape(point);
        if (In(kPseudo, type)) continue;
        if (point == "/proc" || point.rfind("/proc/", 0) == 0 || point == "/sys" ||
            point.rfind("/sys/", 0) == 0)
            continue;
        struct stat st {};
        // A single file can be a mount point too, and a mount may be out of reach; neither is
        // listed as a drive.
        if (::stat(point.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;

        DriveEntry e;
        e.Root = AddDirSep(FromNative(point));
        e.Type = Classify(sysRoot, type, majMin, source);
        // Other sources, such as "tmpfs" or "host:/share", are not device paths; Device stays
        // empty and NativeEject falls back to the mount point.
        e.Device = source.rfind("/dev/", 0) == 0 ? source : std::string();
        // A later mount on the same point hides the earlier one.
        auto same = std::find_if(out.begin(), out.end(),
                                 [&](const DriveEntry& d) { return d.Root == e.Root; });
        if (same != out.end())
            *same = std::move(e);
        else
            out.push_back(std::move(e));
    }
    // By path, as drive letters go from A to Z: "/" comes first.
    std::stable_sort(out.begin(), out.end(),
                     [](const DriveEntry& a, const DriveEntry& b) { return a.Root < b.Root; });
    return out;
}

// If the mount table cannot be opened the text is empty, and so is the list.
std::vector<DriveEntry> NativeDrives() {
    std::ifstream in("/proc/self/mountinfo");
    std::stringstream text;
    text << in.rdbuf();
    return ReadDriveTable(text.str(), "/sys");
}

void NativeEject(const DriveEntry& drive) {
    const std::string target = drive.Device.empty() ? ToNative(drive.Root) : drive.Device;
    // The eject program unmounts first and knows every kind of drive.
    SpawnRequest r;
    r.Program = "eject";
    // The first argument is the program's own name, as in argv.
    r.Args = {"eject", target};
    r.SearchPath = true;
    r.Quiet = true;
    // The direct request below is tried only if the program could not be started and a device path
    // is known.
    if (SpawnAndWait(r).StartError == 0 || drive.Device.empty()) return;
    // Without it, the drive's own eject request (optical drives).
    const int fd = ::open(drive.Device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // O_NONBLOCK lets an optical drive be opened even with no disc in it.
    if (fd < 0) return;
    ::ioctl(fd, CDROMEJECT);
    ::close(fd);
}

}  // namespace gentoolcmd::detail
