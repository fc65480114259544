#include "timer/settings_file/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "timer/timer_test_support.h"

namespace timer::settings_file {
namespace {

using Lines = std::vector<std::u16string>;

TEST(SettingsFileLines, EndAtCrCrLfOrLf) {
    struct Case {
        std::u16string text;
        Lines lines;
    };
    const Case cases[] = {
        {u"", {}},
        {u"a", {u"a"}},
        {u"a\r\nb\r\n", {u"a", u"b"}},
        {u"a\rb", {u"a", u"b"}},
        {u"a\r\n\r\nb", {u"a", u"", u"b"}},
        {u"\r\n", {u""}},
        {u"a\r\r\nb", {u"a", u"", u"b"}},
        // As a Linux editor saves it.
        {u"a\nb\n", {u"a", u"b"}},
        {u"a\n\nb", {u"a", u"", u"b"}},
        {u"a\n\r\nb", {u"a", u"", u"b"}},
        {u"a\nb\r\n", {u"a", u"b"}},
    };
    for (const Case& c : cases) EXPECT_EQ(SplitLines(c.text), c.lines);
}

TEST(SettingsFileLines, KeyIsTheFirstNineCharactersInAnyCase) {
    struct Case {
        std::u16string line;
        std::optional<Entry> entry;
    };
    const Case cases[] = {
        {u"Timem(1): 30", Entry{Key::TimeM1, u"30"}},
        {u"TIMEM(1): 30", Entry{Key::TimeM1, u"30"}},
        {u"username: ABC", Entry{Key::UserName, u"ABC"}},
        // The tenth character is skipped whatever it is.
        {u"UserName:ABC", Entry{Key::UserName, u"BC"}},
        {u"UserName:", Entry{Key::UserName, u""}},
        {u"UserName: ", Entry{Key::UserName, u""}},
        {u"WaveFile: C:\\a b\\c.wav ", Entry{Key::WaveFile, u"C:\\a b\\c.wav "}},
        {u"ohayo-  : true", Entry{Key::Ohayo, u"true"}},
        {u"SaveSet : 1", Entry{Key::SaveSet, u"1"}},
        {u"UserName", std::nullopt},
        {u"", std::nullopt},
        {u"Ohayo- : True", std::nullopt},
        {u"Unknown  : 1", std::nullopt},
        {u"ＵserName: x", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseLine(c.line), c.entry) << std::string(c.line.begin(), c.line.end());
}

TEST(SettingsFileLines, EveryWrittenKeyIsReadBack) {
    for (int k = static_cast<int>(Key::UserName); k <= static_cast<int>(Key::SaveSet); ++k) {
        const Key key = static_cast<Key>(k);
        ASSERT_EQ(WrittenKey(key).size(), 10u);
        const std::u16string line = std::u16string(WrittenKey(key)) + u"v";
        EXPECT_EQ(ParseLine(line), (Entry{key, u"v"}));
    }
    EXPECT_EQ(WrittenKey(Key::TimeM1), u"Timem(1): ");
    EXPECT_EQ(Format({{Key::UserName, u"ABC"}, {Key::Ohayo, u"True"}}),
              u"UserName: ABC\r\nOhayo-  : True\r\n");
}

TEST(SettingsFileValues, BooleansAreTrueOrFalseInAnyCase) {
    EXPECT_EQ(BooleanValue(u"True"), true);
    EXPECT_EQ(BooleanValue(u"tRUE"), true);
    EXPECT_EQ(BooleanValue(u"FALSE"), false);
    for (std::u16string_view other : {u"", u"1", u"0", u"Yes", u" True", u"True ", u"Tru"})
        EXPECT_EQ(BooleanValue(other), std::nullopt);
    EXPECT_EQ(BooleanText(true), u"True");
    EXPECT_EQ(BooleanText(false), u"False");
}

TEST(SettingsFileValues, NumbersAreLeadingNumbersRoundedAndInRange) {
    struct Case {
        std::u16string value;
        int32_t min, max;
        std::optional<int32_t> number;
    };
    const Case cases[] = {
        {u"7", 0, 23, 7},
        {u"  12abc", 0, 23, 12},
        {u"", 0, 23, 0},
        {u"abc", 0, 23, 0},
        {u"6.5", 0, 23, 6},
        {u"7.5", 0, 23, 8},
        {u"23.4", 0, 23, 23},
        {u"23.6", 0, 23, std::nullopt},
        {u"24", 0, 23, std::nullopt},
        {u"-1", 0, 23, std::nullopt},
        {u"0", 1, 60, std::nullopt},
        {u"60", 1, 60, 60},
        {u"99999999999999999999", 0, 59, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NumberValue(c.value, c.min, c.max), c.number)
            << std::string(c.value.begin(), c.value.end());
}

class SettingsFileOnDisk : public ::testing::Test {
  protected:
    test::TempFolder folder_;
    std::u16string Path() const { return folder_.Path() + u"/Yudetama Timer.Ini"; }
};

TEST_F(SettingsFileOnDisk, WritesCodePage932WithCrLfAndReadsItBack) {
    const std::vector<Entry> entries = {{Key::UserName, u"ゆでたまｺﾞ"}, {Key::TimeM1, u"30"}};
    ASSERT_TRUE(Write(Path(), entries));
    EXPECT_EQ(folder_.ReadBytes(u"Yudetama Timer.Ini"),
              "UserName: \x82\xe4\x82\xc5\x82\xbd\x82\xdc\xba\xde\r\nTimem(1): 30\r\n");
    const ReadResult back = Read(Path());
    EXPECT_EQ(back.status, ReadStatus::Read);
    EXPECT_EQ(back.entries, entries);
    // Nothing is left beside it.
    EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"Yudetama Timer.Ini"}));
}

TEST_F(SettingsFileOnDisk, ReadsLinesInOrderAndSkipsUnknownOnes) {
    folder_.WriteBytes(u"Yudetama Timer.Ini",
                       "TimeM(0): 10\r\n\r\njunk\r\nTIMEM(0): 20\rUserName: \x82\xa0");
    const ReadResult r = Read(Path());
    EXPECT_EQ(r.status, ReadStatus::Read);
    EXPECT_EQ(r.entries, (std::vector<Entry>{
                             {Key::TimeM0, u"10"}, {Key::TimeM0, u"20"}, {Key::UserName, u"あ"}}));
}

TEST_F(SettingsFileOnDisk, AFileWithLfEndsReadsAsTheWriterMeantIt) {
    folder_.WriteBytes(u"Yudetama Timer.Ini", "UserName: abc\nOhayo-  : False\nTimem(1): 30\n");
    const ReadResult r = Read(Path());
    EXPECT_EQ(r.entries,
              (std::vector<Entry>{
                  {Key::UserName, u"abc"}, {Key::Ohayo, u"False"}, {Key::TimeM1, u"30"}}));
    ASSERT_TRUE(Write(Path(), r.entries));
    EXPECT_EQ(folder_.ReadBytes(u"Yudetama Timer.Ini"),
              "UserName: abc\r\nOhayo-  : False\r\nTimem(1): 30\r\n");
}

// What lies at the path and is no settings file of ours: it is not read,
// and a save leaves it as it is.
TEST_F(SettingsFileOnDisk, NoFileOfOursIsReadOrReplaced) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
    };
    const Case cases[] = {
        {"a folder", [](const fs::path& p) { fs::create_directories(p / "inner"); }},
        {"a file of 64 KB and one byte",
         [](const fs::path& p) {
             std::ofstream(p, std::ios::binary) << std::string(64 * 1024 + 1, 'x');
         }},
        {"a file of 50 MB",
         [](const fs::path& p) {
             std::ofstream(p, std::ios::binary) << "UserName: big\r\n";
             fs::resize_file(p, 50u << 20);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file(Path());
        c.make(file);
        const auto size = fs::is_regular_file(file) ? fs::file_size(file) : 0;
        EXPECT_EQ(Read(Path()).status, ReadStatus::Failed);
        EXPECT_FALSE(Write(Path(), {{Key::UserName, u"new"}}));
        EXPECT_EQ(fs::is_regular_file(file) ? fs::file_size(file) : 0, size);
        EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"Yudetama Timer.Ini"}));
        fs::remove_all(file);
    }
    // The largest file that is read.
    folder_.WriteBytes(u"Yudetama Timer.Ini", "UserName: a" + std::string(64 * 1024 - 11, ' '));
    EXPECT_EQ(Read(Path()).status, ReadStatus::Read);
    EXPECT_EQ(Read(Path()).entries.at(0).value.size(), 64u * 1024 - 10);
}

TEST_F(SettingsFileOnDisk, AReadOnlyFileIsNotReplaced) {
    namespace fs = std::filesystem;
    folder_.WriteBytes(u"Yudetama Timer.Ini", "UserName: old\r\n");
    const fs::path file(Path());
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_EQ(Read(Path()).status, ReadStatus::Read);
    EXPECT_FALSE(Write(Path(), {{Key::UserName, u"new"}}));
    EXPECT_EQ(folder_.ReadBytes(u"Yudetama Timer.Ini"), "UserName: old\r\n");
    EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"Yudetama Timer.Ini"}));
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_TRUE(Write(Path(), {{Key::UserName, u"new"}}));
}

TEST_F(SettingsFileOnDisk, MissingAndFailedAreToldApart) {
    EXPECT_EQ(Read(Path()).status, ReadStatus::Missing);
    EXPECT_EQ(Read(folder_.Path() + u"/no such folder/Yudetama Timer.Ini").status,
              ReadStatus::Missing);
    EXPECT_FALSE(Write(folder_.Path() + u"/no such folder/Yudetama Timer.Ini", {}));
}

}  // namespace
}  // namespace timer::settings_file
