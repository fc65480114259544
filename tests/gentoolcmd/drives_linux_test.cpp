// Drives where this system's own facts come in: the mount table's kinds, a
// folder without the right to write, the 64-bit space figures.
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include "gentoolcmd/drivetable.h"
#include "gentoolcmd/gentoolcmd.h"
#include "gentoolcmd/rules.h"
#include "system_test_support.h"

namespace gentoolcmd {
namespace {

using detail::DriveEntry;
using system_test::ReadFile;
using system_test::TempFolder;
using system_test::WriteFile;
namespace fs = std::filesystem;
namespace dt = detail::drive_type;

// A sysfs tree with a USB stick (sdb), a fixed disk (sda) and an optical drive.
class DriveTableTest : public ::testing::Test {
  protected:
    // The device numbers tie the fake sys tree to the mount lines: a mount on 8:17 leads to sdb1,
    // and from there to sdb, whose removable file says 1. The mount points are made for real
    // because a mount on a file, as for hosts, must be told from one on a folder.
    void SetUp() override {
        Disk("sda", "8:0", "0", "0");
        Partition("sda", "sda1", "8:1");
        Disk("sdb", "8:16", "1", "0");
        Partition("sdb", "sdb1", "8:17");
        Disk("sr0", "11:0", "1", "5");
        for (const char* m : {"root", "usb", "cd", "shm", "nfs", "spaced dir", "fuse", "over"})
            fs::create_directories(t / "mnt" / m);
        WriteFile(t / "mnt" / "hosts", "a file bind-mounted over a file");
    }
    // Both values end in a newline, as sysfs files do, so a reader has to cope with it when
    // comparing them.
    void Disk(const std::string& name, const std::string& majMin, const std::string& removable,
              const std::string& type) {
        const fs::path d = t / "sys" / "devices" / "x" / "block" / name;
        fs::create_directories(d / "device");
        WriteFile(d / "removable", removable + "\n");
        WriteFile(d / "device" / "type", type + "\n");
        Link(d, majMin);
    }
    // A partition lies inside its disk's folder and gets no removable or type file of its own. The
    // kind of sdb1 can therefore only come from the folder above it.
    void Partition(const std::string& disk, const std::string& name, const std::string& majMin) {
        const fs::path p = t / "sys" / "devices" / "x" / "block" / disk / name;
        fs::create_directories(p);
        WriteFile(p / "partition", "1\n");
        Link(p, majMin);
    }
    // Gives the device its entry by number, as in the real /sys/dev/block. The parent disk has to
    // be sought from the link's target: the folder above the link itself is just dev/block.
    void Link(const fs::path& target, const std::string& majMin) {
        fs::create_directories(t / "sys" / "dev" / "block");
        fs::create_directory_symlink(target, t / "sys" / "dev" / "block" / majMin);
    }
    // Lays out one line in the format of /proc/self/mountinfo: id, parent, device numbers, root,
    // mount point, options, optional fields, a lone dash, then type, source and the file system's
    // options. The number of optional fields can vary, so the dash is what marks where the type
    // begins.
    std::string Line(int id, const std::string& majMin, const std::string& point,
                     const std::string& type, const std::string& source) {
        return std::to_string(id) + " 1 " + majMin + " / " + point + " rw,relatime shared:1 - " +
               type + " " + source + " rw\n";
    }
    TempFolder t;
};

TEST_F(DriveTableTest, KindsComeFromTheFileSystemAndTheBlockDevice) {
    const std::string m = (t / "mnt").string();
    // The text holds a backslash and 040, the octal escape for a blank in mount points, and it
    // must come back as "spaced dir". The last line mounts the USB partition over root and follows
    // the garbage line, so it also proves that reading goes on after a line that cannot be parsed.
    const std::string info = Line(20, "0:21", "/proc", "proc", "proc") +
                             Line(21, "8:1", m + "/root", "ext4", "/dev/sda1") +
                             Line(22, "0:22", m + "/shm", "tmpfs", "tmpfs") +
                             Line(23, "8:17", m + "/usb", "vfat", "/dev/sdb1") +
                             Line(24, "11:0", m + "/cd", "iso9660", "/dev/sr0") +
                             Line(25, "0:40", m + "/nfs", "nfs4", "server:/export") +
                             Line(26, "0:41", m + "/spaced\\040dir", "btrfs", "/dev/nowhere") +
                             Line(27, "0:42", m + "/fuse", "fuse.someview", "someview") +
                             Line(28, "8:1", m + "/hosts", "ext4", "/dev/sda1") +
                             Line(29, "0:50", m + "/over", "cgroup2", "cgroup2") +
                             "garbage line\n" + Line(30, "8:17", m + "/root", "vfat", "/dev/sdb1");
    // Device 0:41 has no entry in the fake sys tree, yet its btrfs mount is expected as Fixed with
    // the source from its mount line.
    const auto drives = detail::ReadDriveTable(info, (t / "sys").string());
    struct Expected {
        std::string Point;
        int32_t Type;
        std::string Device;
    };
    // By path; pseudo file systems, files and garbage left out.
    const std::vector<Expected> expected = {
        {"cd", dt::CdRom, "/dev/sr0"},
        {"fuse", dt::Unknown, ""},
        {"nfs", dt::Remote, ""},
        {"root", dt::Removable, "/dev/sdb1"},  // mounted over: the later mount counts
        {"shm", dt::RamDisk, ""},
        {"spaced dir", dt::Fixed, "/dev/nowhere"},
        {"usb", dt::Removable, "/dev/sdb1"},
    };
    // Stops the test on a wrong count, since the loop below uses the positions of expected to
    // index drives.
    ASSERT_EQ(drives.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(drives[i].Root, t.Text("mnt/" + expected[i].Point) + u"/") << i;
        EXPECT_EQ(drives[i].Type, expected[i].Type) << expected[i].Point;
        EXPECT_EQ(drives[i].Device, expected[i].Device) << expected[i].Point;
    }
}

TEST(DriveCheck, AFolderWithoutTheRightToWriteGivesPermissionDenied) {
    TempFolder t;
    // Root is not held back by folder rights, so the refusal could not be provoked and the check
    // is left out.
    if (!system_test::RunningAsRoot()) {
        fs::create_directory(t / "ro");
        // Read and execute let the folder be found and entered; only creating the probe file in it
        // fails.
        fs::permissions(t / "ro", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(DriveCheck(t.Text("ro")), ErrorNumber(ErrorKind::PermissionDenied));
        EXPECT_TRUE(fs::is_empty(t / "ro"));
    }
}

TEST(GetDiskSpace, GivesTheWhole64BitFigure) {
    TempFolder t;
    const std::u16string total = GetDiskSpace(1, t.Text());
    // The whole 64-bit figure, not a 32-bit one.
    struct statvfs st {};
    ASSERT_EQ(::statvfs(t.Path().c_str(), &st), 0);
    // statvfs counts f_blocks in units of f_frsize, so the size is their product. With 4096-byte
    // units, 268435456 blocks give 1099511627776, far beyond 32 bits; the cast makes the
    // multiplication 64 bits wide whatever the field types are.
    EXPECT_EQ(std::stoull(detail::ToAscii(total)),
              static_cast<unsigned long long>(st.f_frsize) * st.f_blocks);
}

}  // namespace
}  // namespace gentoolcmd
