// Drives: the mount table's kinds, the drive search, the write test, the
// space figures, the eject request (never sent to a real drive here) and the
// system folder.
#include <gtest/gtest.h>

#include <cctype>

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

// Drives of the test's own instead of the system's, for the test's life.
class FakeDrives {
  public:
    // The eject handler only notes the root of the drive. It captures this, so the object must
    // stay in place and outlive every eject request made under it.
    explicit FakeDrives(std::vector<DriveEntry> drives) {
        detail::SetDriveTableOverride(std::move(drives));
        detail::SetEjectOverride([this](const DriveEntry& d) { ejected.push_back(d.Root); });
    }
    // Goes back to the system's own table and eject, not to an earlier override. Two of these
    // objects must therefore not overlap: the end of one would also switch off the other.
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
    // Types 1 and 2 both look for removable drives, 1 taking the first (A:) and 2 the second (G:).
    // Where several drives fit, the table's order decides: 3 gives C: and not D:, 5 gives E: and
    // not F:. A number that finds nothing gives an empty text, not an error.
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
    if (!system_test::SystemTableHasADisk()) GTEST_SKIP() << "no disk in this system's mount table";
    const std::u16string fixed = GetDrive(3);
    // Has to stop the test here, because back() on an empty string is undefined.
    ASSERT_FALSE(fixed.empty());
    EXPECT_TRUE(detail::IsPathSeparator(fixed.back()));
}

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
    // A count of one entry shows that the probe was removed as well, not merely that the user's
    // file survived.
    EXPECT_EQ(std::distance(fs::directory_iterator(t.Path()), fs::directory_iterator()), 1);
}

TEST(DriveCheck, AnUnwritableOrMissingDriveGivesTheFileError) {
    TempFolder t;
    // The error comes back as a number in the return value; nothing is thrown.
    EXPECT_EQ(DriveCheck(t.Text("no such drive")), ErrorNumber(ErrorKind::PathNotFound));
}

TEST(GetDiskSpace, GivesSizeAndFreeSpaceAsDigits) {
    TempFolder t;
    // The total is the figure asked for twice in this test, since other programs may change the
    // free space between two calls.
    const std::u16string total = GetDiskSpace(1, t.Text());
    const std::u16string free = GetDiskSpace(0, t.Text());
    ASSERT_FALSE(total.empty());
    // An empty text would pass the digit loop unnoticed and then make stoull throw.
    ASSERT_FALSE(free.empty());
    for (const std::u16string& n : {total, free})
        for (char16_t c : n) EXPECT_TRUE(c >= u'0' && c <= u'9') << detail::ToAscii(n);
    EXPECT_LE(std::stoull(detail::ToAscii(free)), std::stoull(detail::ToAscii(total)));
    // With or without the trailing separator alike.
    EXPECT_EQ(GetDiskSpace(1, t.Text() + system_test::kSep), total);
    EXPECT_EQ(GetDiskSpace(1, t.Text("no such drive")), u"");
}

TEST(MediaEject, AsksForTheDriveGetDriveFindsAndNothingWithoutOne) {
    {
        FakeDrives fake({{u"C:\\", dt::Fixed, ""}, {u"E:\\", dt::CdRom, "/dev/sr9"}});
        MediaEject(5);
        // MediaEject takes the same numbers as GetDrive, so 5 means the first optical drive.
        EXPECT_EQ(fake.ejected, std::vector<std::u16string>{u"E:\\"});
        MediaEject(1);  // no removable drive: returns normally
        EXPECT_EQ(fake.ejected.size(), 1u);
    }
    {
        // An empty list still counts as an override and stands for a system without drives, unlike
        // nullopt, which brings back the real table. The block above has to end first, so that its
        // destructor does not clear this one.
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
