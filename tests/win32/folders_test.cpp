// Where the Windows program keeps what it writes, through the real calls in
// the private Wine prefix: the user's known folders, the probe of a
// program folder, and the alarm sound a first start takes.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/resources.h"
#include "platform/services.h"
#include "platform/system.h"
#include "win32_test_support.h"
// After windows.h (through the support header).
#include <mmsystem.h>

namespace {

using namespace platform;
using win32_test::Win32Test;
namespace fs = std::filesystem;

std::u16string Env(const wchar_t* name) {
    wchar_t buf[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(name, buf, MAX_PATH);
    return std::u16string(reinterpret_cast<const char16_t*>(buf), n < MAX_PATH ? n : 0);
}

std::string Contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class FoldersTest : public Win32Test {
  protected:
    void TearDown() override {
        SetProgramFolderOverride(std::nullopt);
        Win32Test::TearDown();
    }
};

TEST_F(FoldersTest, TheUsersFoldersAreTheRoamingAndLocalApplicationData) {
    ASSERT_FALSE(Env(L"APPDATA").empty());
    EXPECT_EQ(UserFolder(UserFolderKind::Settings), Env(L"APPDATA") + u"\\Yudetama Timer");
    EXPECT_EQ(UserFolder(UserFolderKind::Data), Env(L"LOCALAPPDATA") + u"\\Yudetama Timer");
}

// The local folder is read from the system's variable, as long as that is a
// full path; anything else asks the shell.
TEST_F(FoldersTest, TheLocalFolderFollowsItsVariableWhenThatIsAFullPath) {
    const std::u16string local = Env(L"LOCALAPPDATA");
    ASSERT_FALSE(local.empty());
    const struct {
        const wchar_t* value;
        std::u16string want;
    } cases[] = {
        {L"D:\\Elsewhere", u"D:\\Elsewhere\\Yudetama Timer"},
        {L"\\\\server\\share\\", u"\\\\server\\share\\Yudetama Timer"},
        {L"relative\\folder", local + u"\\Yudetama Timer"},
        {L"", local + u"\\Yudetama Timer"},
    };
    for (const auto& c : cases) {
        SetEnvironmentVariableW(L"LOCALAPPDATA", c.value);
        EXPECT_EQ(UserFolder(UserFolderKind::Data), c.want) << "LOCALAPPDATA=" << c.value;
    }
    SetEnvironmentVariableW(L"LOCALAPPDATA", reinterpret_cast<const wchar_t*>(local.c_str()));
    EXPECT_EQ(UserFolder(UserFolderKind::Settings), Env(L"APPDATA") + u"\\Yudetama Timer");
}

TEST_F(FoldersTest, AProgramFolderUnderTheUsersControlKeepsTheSettings) {
    const fs::path temp = fs::temp_directory_path() / L"yt-win32-folders";
    fs::remove_all(temp);
    fs::create_directories(temp);
    SetProgramFolderOverride(temp.u16string());
    EXPECT_TRUE(FolderWritable(temp.u16string()));
    EXPECT_TRUE(fs::is_empty(temp)) << "the probe leaves nothing behind";
    EXPECT_EQ(SettingsFolder(u"Yudetama Timer.Ini"), temp.u16string());

    // Wine enforces neither a folder's read-only attribute nor its rights
    // against root; /proc/self takes no files from anyone.
    SetProgramFolderOverride(u"Z:\\proc\\self");
    EXPECT_FALSE(FolderWritable(u"Z:\\proc\\self"));
    const std::u16string user = UserFolder(UserFolderKind::Settings);
    fs::remove_all(fs::path(user));
    EXPECT_EQ(SettingsFolder(u"Yudetama Timer.Ini"), user);
    EXPECT_TRUE(fs::is_directory(fs::path(user))) << "made as needed";
    fs::remove_all(fs::path(user));
    fs::remove_all(temp);
}

// No Windows has the classic default sound any more and the zip ships none:
// a first start takes the program's own, written out once.
TEST_F(FoldersTest, TheOwnAlarmIsWrittenIntoTheLocalDataFolderAndPlays) {
    const fs::path program = fs::temp_directory_path() / L"yt-win32-alarm";
    fs::remove_all(program);
    fs::create_directories(program);
    SetProgramFolderOverride(program.u16string());
    const fs::path written =
        fs::path(UserFolder(UserFolderKind::Data)) / L"sounds" / L"yudetama-alarm.wav";
    fs::remove(written);
    const auto embedded = EmbeddedResource("sounds/yudetama-alarm.wav");
    ASSERT_TRUE(embedded);

    const std::u16string own = OwnAlarmSoundFile();
    EXPECT_EQ(fs::path(own), written);
    EXPECT_EQ(Contents(written), std::string(*embedded));
    // Played to its end where there is a sound device (Wine: none unless
    // the run gives one; SND_SYNC fails then).
    const char* sound = std::getenv("YT_WINE_WITH_SOUND");
    if (sound && std::string(sound) == "1") {
        ASSERT_GT(waveOutGetNumDevs(), 0u);
        EXPECT_TRUE(PlaySoundW(reinterpret_cast<const wchar_t*>(own.c_str()), nullptr,
                               SND_FILENAME | SND_SYNC | SND_NODEFAULT));
    }
    // A damaged copy is made again; one beside the program wins.
    std::ofstream(written, std::ios::binary | std::ios::trunc) << "not a sound";
    EXPECT_EQ(fs::path(OwnAlarmSoundFile()), written);
    EXPECT_EQ(Contents(written), std::string(*embedded));
    fs::create_directories(program / L"sounds");
    fs::copy_file(written, program / L"sounds" / L"yudetama-alarm.wav");
    EXPECT_EQ(fs::path(OwnAlarmSoundFile()), program / L"sounds" / L"yudetama-alarm.wav");
    fs::remove_all(program);
}

// The .exe's own icon, as Explorer and the taskbar load it: a picture drawn
// for each size with its alpha, not the 32 x 32 one scaled.
TEST(ProgramIcon, TheExeCarriesEverySizeWithAlpha) {
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const auto exe = fs::path(self).parent_path().parent_path().parent_path() / L"timer" / L"app" /
                     L"yudetama-timer.exe";
    HMODULE module = LoadLibraryExW(exe.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr) << exe.string();
    for (int size : {16, 20, 24, 32, 40, 48, 64, 256}) {
        SCOPED_TRACE(size);
        HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
        ASSERT_NE(group, nullptr);
        auto* dir = static_cast<PBYTE>(LockResource(LoadResource(module, group)));
        const int id = LookupIconIdFromDirectoryEx(dir, TRUE, size, size, LR_DEFAULTCOLOR);
        HRSRC image = FindResourceW(module, MAKEINTRESOURCEW(id), RT_ICON);
        ASSERT_NE(image, nullptr);
        const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(module, image)));
        const DWORD length = SizeofResource(module, image);
        ASSERT_GT(length, 40u);
        if (size == 256) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes) + 1, 3), "PNG");
            continue;
        }
        BITMAPINFOHEADER header;
        std::memcpy(&header, bytes, sizeof header);
        EXPECT_EQ(header.biWidth, size);
        EXPECT_EQ(header.biHeight, 2 * size);
        EXPECT_EQ(header.biBitCount, 32);
        // Some pixels see-through, some opaque, some in between at the edge.
        bool clear = false, opaque = false, partly = false;
        const BYTE* pixels = bytes + sizeof header;
        for (int i = 0; i < size * size; ++i) {
            const BYTE a = pixels[4 * i + 3];
            clear |= a == 0, opaque |= a == 255, partly |= a > 0 && a < 255;
        }
        EXPECT_TRUE(clear && opaque && partly);
    }
    FreeLibrary(module);
}

}  // namespace
