// Drives: the mount table's kinds, the drive search, the write test, the
// space figures, the eject request (never sent to a real drive here) and the
// system folder.
#include <gtest/gtest.h>

#include <cctype>

#include "gentoolcmd/gentoolcmd.h"
#include "shared/rules.h"
#include "system/drivetable.h"
#include "system_test_support.h"

#ifndef _WIN32
#include <sys/statvfs.h>
#endif

namespace gentoolcmd {
namespace {

using detail::DriveEntry;
using system_test::ReadFile;
using system_test::TempFolder;
using system_test::WriteFile;
namespace fs = std::filesystem;
namespace dt = detail::drive_type;

// Drives of the test's own instead of the system's, for the test's life.
class FakeDrives {
  public:
    explicit FakeDrives(std::vector<DriveEntry> drives) {
        detail::SetDriveTableOverride(std::move(drives));
        detail::SetEjectOverride([this](const DriveEntry& d) { ejected.push_back(d.Root); });
    }
    ~FakeDrives() {
        detail::SetDriveTableOverride(std::nullopt);
        detail::SetEjectOverride(nullptr);
    }
    std::vector<std::u16string> ejected;
};

TEST(GetDrive, FindsTheFirstDriveOfAKindAndTheSecondRemovable) {
    FakeDrives fake({{u"A:\\", dt::Removable, ""},
                     {u"C:\\", dt::Fixed, ""},
                     {u"D:\\", dt::Fixed, ""},
                     {u"E:\\", dt::CdRom, ""},
                     {u"F:\\", dt::CdRom, ""},
                     {u"G:\\", dt::Removable, ""},
                     {u"N:\\", dt::Remote, ""}});
    struct Case {
        int32_t Type;
        std::u16string Expected;
    };
    const Case cases[] = {{1, u"A:\\"}, {2, u"G:\\"}, {3, u"C:\\"}, {4, u"N:\\"}, {5, u"E:\\"},
                          {6, u""},     {0, u""},     {7, u""},     {-1, u""}};
    for (const Case& c : cases) EXPECT_EQ(GetDrive(c.Type), c.Expected) << c.Type;
}

TEST(GetDrive, OneRemovableDriveHasNoSecond) {
    FakeDrives fake({{u"A:\\", dt::Removable, ""}, {u"C:\\", dt::Fixed, ""}});
    EXPECT_EQ(GetDrive(1), u"A:\\");
    EXPECT_EQ(GetDrive(2), u"");
}

TEST(GetDrive, TheSystemsOwnTableHasAFixedDrive) {
    const std::u16string fixed = GetDrive(3);
    ASSERT_FALSE(fixed.empty());
    EXPECT_TRUE(detail::IsPathSeparator(fixed.back()));
}

#ifndef _WIN32

// A sysfs tree with a USB stick (sdb), a fixed disk (sda) and an optical drive.
class DriveTableTest : public ::testing::Test {
  protected:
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
    void Disk(const std::string& name, const std::string& majMin, const std::string& removable,
              const std::string& type) {
        const fs::path d = t / "sys" / "devices" / "x" / "block" / name;
        fs::create_directories(d / "device");
        WriteFile(d / "removable", removable + "\n");
        WriteFile(d / "device" / "type", type + "\n");
        Link(d, majMin);
    }
    void Partition(const std::string& disk, const std::string& name, const std::string& majMin) {
        const fs::path p = t / "sys" / "devices" / "x" / "block" / disk / name;
        fs::create_directories(p);
        WriteFile(p / "partition", "1\n");
        Link(p, majMin);
    }
    void Link(const fs::path& target, const std::string& majMin) {
        fs::create_directories(t / "sys" / "dev" / "block");
        fs::create_directory_symlink(target, t / "sys" / "dev" / "block" / majMin);
    }
    std::string Line(int id, const std::string& majMin, const std::string& point,
                     const std::string& type, const std::string& source) {
        return std::to_string(id) + " 1 " + majMin + " / " + point + " rw,relatime shared:1 - " +
               type + " " + source + " rw\n";
    }
    TempFolder t;
};

TEST_F(DriveTableTest, KindsComeFromTheFileSystemAndTheBlockDevice) {
    const std::string m = (t / "mnt").string();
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
    ASSERT_EQ(drives.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(drives[i].Root, t.Text("mnt/" + expected[i].Point) + u"/") << i;
        EXPECT_EQ(drives[i].Type, expected[i].Type) << expected[i].Point;
        EXPECT_EQ(drives[i].Device, expected[i].Device) << expected[i].Point;
    }
}

#endif

TEST(DriveCheck, WritesAndRemovesItsProbeOnAWritableDrive) {
    TempFolder t;
    EXPECT_EQ(DriveCheck(t.Text()), 0);
    EXPECT_EQ(DriveCheck(t.Text() + system_test::kSep), 0);
    EXPECT_TRUE(fs::is_empty(t.Path()));
}

TEST(DriveCheck, NeverTouchesACheckTxtTheUserKeeps) {
    TempFolder t;
    WriteFile(t / "Check.Txt", "the user's notes");
    EXPECT_EQ(DriveCheck(t.Text()), 0);
    EXPECT_EQ(ReadFile(t / "Check.Txt"), "the user's notes");
    EXPECT_EQ(std::distance(fs::directory_iterator(t.Path()), fs::directory_iterator()), 1);
}

TEST(DriveCheck, AnUnwritableOrMissingDriveGivesTheFileError) {
    TempFolder t;
    EXPECT_EQ(DriveCheck(t.Text("no such drive")), ErrorNumber(ErrorKind::PathNotFound));
#ifndef _WIN32
    if (!system_test::RunningAsRoot()) {
        fs::create_directory(t / "ro");
        fs::permissions(t / "ro", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(DriveCheck(t.Text("ro")), ErrorNumber(ErrorKind::PermissionDenied));
        EXPECT_TRUE(fs::is_empty(t / "ro"));
    }
#endif
}

TEST(GetDiskSpace, GivesSizeAndFreeSpaceAsDigits) {
    TempFolder t;
    const std::u16string total = GetDiskSpace(1, t.Text());
    const std::u16string free = GetDiskSpace(0, t.Text());
    ASSERT_FALSE(total.empty());
    ASSERT_FALSE(free.empty());
    for (const std::u16string& n : {total, free})
        for (char16_t c : n) EXPECT_TRUE(c >= u'0' && c <= u'9') << detail::ToAscii(n);
    EXPECT_LE(std::stoull(detail::ToAscii(free)), std::stoull(detail::ToAscii(total)));
    // With or without the trailing separator alike.
    EXPECT_EQ(GetDiskSpace(1, t.Text() + system_test::kSep), total);
    EXPECT_EQ(GetDiskSpace(1, t.Text("no such drive")), u"");
#ifndef _WIN32
    // The whole 64-bit figure, not a 32-bit one.
    struct statvfs st {};
    ASSERT_EQ(::statvfs(t.Path().c_str(), &st), 0);
    EXPECT_EQ(std::stoull(detail::ToAscii(total)),
              static_cast<unsigned long long>(st.f_frsize) * st.f_blocks);
#endif
}

TEST(MediaEject, AsksForTheDriveGetDriveFindsAndNothingWithoutOne) {
    {
        FakeDrives fake({{u"C:\\", dt::Fixed, ""}, {u"E:\\", dt::CdRom, "/dev/sr9"}});
        MediaEject(5);
        EXPECT_EQ(fake.ejected, std::vector<std::u16string>{u"E:\\"});
        MediaEject(1);  // no removable drive: returns normally
        EXPECT_EQ(fake.ejected.size(), 1u);
    }
    {
        FakeDrives fake({});
        EXPECT_NO_THROW(MediaEject(5));
        EXPECT_TRUE(fake.ejected.empty());
    }
}

TEST(GetWindowsSysDir, IsAnExistingFolderEndingInASeparator) {
    const std::u16string dir = GetWindowsSysDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_TRUE(detail::IsPathSeparator(dir.back()));
    EXPECT_TRUE(fs::is_directory(detail::ToPath(dir)));
}

}  // namespace
}  // namespace gentoolcmd
