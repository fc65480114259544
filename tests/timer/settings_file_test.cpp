#include "timer/settings_file/settings_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "timer/timer_test_support.h"

namespace timer::settings_file {
namespace {

using Lines = std::vector<std::u16string>;

TEST(SettingsFileLines, EndAtCrOrCrLfOnly) {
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
        // A lone LF ends no line.
        {u"a\nb\r\n", {u"a\nb"}},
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

TEST_F(SettingsFileOnDisk, MissingAndUnreadableFilesAreToldApart) {
    EXPECT_EQ(Read(Path()).status, ReadStatus::Missing);
    std::filesystem::create_directory(std::filesystem::path(Path()));
    EXPECT_EQ(Read(Path()).status, ReadStatus::Failed);
}

TEST_F(SettingsFileOnDisk, AFailedWriteLeavesTheOldFileWhole) {
    folder_.WriteBytes(u"Yudetama Timer.Ini", "UserName: old\r\n");
    // The new file cannot be created beside the old one.
    std::filesystem::create_directory(std::filesystem::path(Path() + u".new"));
    EXPECT_FALSE(Write(Path(), {{Key::UserName, u"new"}}));
    EXPECT_EQ(folder_.ReadBytes(u"Yudetama Timer.Ini"), "UserName: old\r\n");
}

TEST_F(SettingsFileOnDisk, AFileThatCannotBeReplacedIsAFailure) {
    std::filesystem::create_directories(std::filesystem::path(Path() + u"/inner"));
    EXPECT_FALSE(Write(Path(), {{Key::UserName, u"new"}}));
    EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"Yudetama Timer.Ini"}));
    EXPECT_FALSE(Write(folder_.Path() + u"/no such folder/Yudetama Timer.Ini", {}));
}

}  // namespace
}  // namespace timer::settings_file
