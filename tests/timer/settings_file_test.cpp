/*
 * Checks how the settings file is read and written, first in memory and then on disk. The memory
 * tests follow text through SplitLines and ParseLine into entries and back through WrittenKey and
 * Format, and check how boolean and number values are understood. The disk tests share a fixture
 * with a folder to work in. They compare raw bytes with what Read returns or Write leaves, so a
 * mistake made alike in both directions still shows. They also check what Write must refuse and
 * leave untouched, and which temporary files RemoveLeftovers deletes.
 */
#include "timer/settings_file/settings_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "timer/settings_file/settings_file_io.h"
#include "timer/timer_test_support.h"

namespace timer::settings_file {
namespace {

using Lines = std::vector<std::u16string>;

// CR LF counts as one end, while CR or LF alone is an end too. So "a\r\r\nb" has two ends, CR and
// then CR LF, with an empty line between them. An end closes its line and opens no new one: "\r\n"
// is one empty line, and empty text has no lines.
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

// The key is matched by position, not by looking for the colon. "Ohayo- : True" fails because its
// first nine characters are "Ohayo- : ", one space short of "Ohayo-  :". The value starts at the
// eleventh character and keeps its trailing spaces. Only the key ignores case, and a full-width
// letter does not match its ASCII one.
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
    // The narrowed copy of the line only labels a failure; characters beyond one byte come out
    // garbled there without affecting the comparison.
    for (const Case& c : cases)
        EXPECT_EQ(ParseLine(c.line), c.entry) << std::string(c.line.begin(), c.line.end());
}

TEST(SettingsFileLines, EveryWrittenKeyIsReadBack) {
    // The loop covers the keys only as long as UserName is the first and SaveSet the last value of
    // an enum without gaps. A key added outside these two would not be tested here.
    for (int k = static_cast<int>(Key::UserName); k <= static_cast<int>(Key::SaveSet); ++k) {
        const Key key = static_cast<Key>(k);
        // Ten is the nine characters ParseLine compares plus the one it skips. A shorter written
        // key would cost the value its first character.
        ASSERT_EQ(WrittenKey(key).size(), 10u);
        const std::u16string line = std::u16string(WrittenKey(key)) + u"v";
        EXPECT_EQ(ParseLine(line), (Entry{key, u"v"}));
    }
    EXPECT_EQ(WrittenKey(Key::TimeM1), u"Timem(1): ");
    EXPECT_EQ(Format({{Key::UserName, u"ABC"}, {Key::Ohayo, u"True"}}),
              u"UserName: ABC\r\nOhayo-  : True\r\n");
}

// Only the two words count, without surrounding spaces. Anything else gives no value rather than
// false, so a caller can tell a bad line from a real False.
TEST(SettingsFileValues, BooleansAreTrueOrFalseInAnyCase) {
    EXPECT_EQ(BooleanValue(u"True"), true);
    EXPECT_EQ(BooleanValue(u"tRUE"), true);
    EXPECT_EQ(BooleanValue(u"FALSE"), false);
    for (std::u16string_view other : {u"", u"1", u"0", u"Yes", u" True", u"True ", u"Tru"})
        EXPECT_EQ(BooleanValue(other), std::nullopt);
    EXPECT_EQ(BooleanText(true), u"True");
    EXPECT_EQ(BooleanText(false), u"False");
}

// Leading spaces and whatever follows the number are ignored, and text without a number counts as
// 0. Halves round to the even neighbour: 6.5 gives 6 and 7.5 gives 8. The range is checked after
// rounding, so with a maximum of 23 the value 23.4 passes as 23 while 23.6 becomes 24 and is
// refused. Out of range means no value, not the nearest limit.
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
    // Must name the same file as the bare name the tests hand to folder_, since they set up and
    // inspect through one and call Read and Write through the other.
    std::u16string Path() const { return folder_.Path() + u"/Yudetama Timer.Ini"; }
};

TEST_F(SettingsFileOnDisk, WritesCodePage932WithCrLfAndReadsItBack) {
    const std::vector<Entry> entries = {{Key::UserName, u"ゆでたまｺﾞ"}, {Key::TimeM1, u"30"}};
    ASSERT_TRUE(Write(Path(), entries));
    // Each hiragana takes two bytes in code page 932, each half-width katakana one: \xba and \xde
    // are the last two characters of the name.
    EXPECT_EQ(folder_.ReadBytes(u"Yudetama Timer.Ini"),
              "UserName: \x82\xe4\x82\xc5\x82\xbd\x82\xdc\xba\xde\r\nTimem(1): 30\r\n");
    const ReadResult back = Read(Path());
    EXPECT_EQ(back.status, ReadStatus::Read);
    EXPECT_EQ(back.entries, entries);
    // Nothing is left beside it.
    EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"Yudetama Timer.Ini"}));
}

// Each value alone in a file: what fits code page 932 is written in it, as
// the file always was; anything else makes the whole file UTF-8 behind its mark.
TEST_F(SettingsFileOnDisk, AValueOutsideCodePage932MakesTheFileUtf8AndComesBackWhole) {
    struct Case {
        std::u16string value;
        std::string bytes;  // the value as written
        bool utf8;
    };
    const Case cases[] = {
        {u"ゆでたま", "\x82\xe4\x82\xc5\x82\xbd\x82\xdc", false},
        {u"ｺﾞ?\\～", "\xba\xde?\\\x81\x60", false},
        {u"Zoë Müller", "Zo\xc3\xab M\xc3\xbcller", true},
        {u"/home/u/Musique/réveil-ü.wav", "/home/u/Musique/r\xc3\xa9veil-\xc3\xbc.wav", true},
        {u"Köln", "K\xc3\xb6ln", true},
        {u"한글", "\xed\x95\x9c\xea\xb8\x80", true},
        {u"\U0001F95A", "\xf0\x9f\xa5\x9a", true},
        // Look-alikes of characters the code page has: WAVE DASH, MINUS SIGN, YEN SIGN.
        {u"\u301C", "\xe3\x80\x9c", true},
        {u"\u2212", "\xe2\x88\x92", true},
        {u"\u00A5", "\xc2\xa5", true},
    };
    // The cases share one path, so each save replaces the file of the case before. The first UTF-8
    // case thus also replaces a code page 932 file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        const std::vector<Entry> entries = {{Key::UserName, c.value}, {Key::TimeM1, u"30"}};
        ASSERT_TRUE(Write(Path(), entries));
        // The inner brackets are needed: they join the key to c.bytes, a std::string, first.
        // Without them two plain character pointers would be added, which does not compile.
        EXPECT_EQ(
            folder_.ReadBytes(u"Yudetama Timer.Ini"),
            (c.utf8 ? "\xEF\xBB\xBF" : "") + ("UserName: " + c.bytes) + "\r\nTimem(1): 30\r\n");
        const ReadResult back = Read(Path());
        EXPECT_EQ(back.status, ReadStatus::Read);
        EXPECT_EQ(back.entries, entries);
    }
}

// Files as the earlier versions wrote them, and as an editor may save them.
TEST_F(SettingsFileOnDisk, ReadsBothFormsAndTakesAFileWithoutTheMarkForCodePage932) {
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<Entry> entries;
    };
    const Case cases[] = {
        {"code page 932, as written so far",
         "UserName: \x82\xe4\x82\xc5\x97\x91\r\nOhayo-  : True\r\nTimeH(0): 7\r\n"
         "WaveFile: C:\\\x83\x54\x83\x45\x83\x93\x83\x68\\\x83\x78\x83\x8b.wav\r\n",
         {{Key::UserName, u"ゆで卵"},
          {Key::Ohayo, u"True"},
          {Key::TimeH0, u"7"},
          {Key::WaveFile, u"C:\\サウンド\\ベル.wav"}}},
        {"UTF-8 behind its mark, CR LF",
         "\xEF\xBB\xBFUserName: Zo\xc3\xab\r\nStart   : 0\r\n",
         {{Key::UserName, u"Zoë"}, {Key::Start, u"0"}}},
        {"UTF-8 behind its mark, LF",
         "\xEF\xBB\xBFUserName: \xe3\x81\x82\nStart   : 0",
         {{Key::UserName, u"あ"}, {Key::Start, u"0"}}},
        {"only the mark", "\xEF\xBB\xBF", {}},
        // Without the mark the bytes are code page 932 whatever they look like.
        {"UTF-8 without the mark",
         "UserName: \xe3\x81\x82\r\n",
         {{Key::UserName, platform::FromAnsi("\xe3\x81\x82")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The bytes are put there directly, not through Write, because Write would make neither
        // the LF ends nor UTF-8 without its mark.
        folder_.WriteBytes(u"Yudetama Timer.Ini", c.bytes);
        const ReadResult r = Read(Path());
        EXPECT_EQ(r.status, ReadStatus::Read);
        EXPECT_EQ(r.entries, c.entries);
    }
}

// A break inside a value would end its line, and the rest of the name, "CountDwn: True", would be
// read as a setting of its own. Each line end becomes one space, CR LF counting as one, so
// "a\r\n\nb.wav" gets two spaces. The value read back therefore differs from the one given.
TEST_F(SettingsFileOnDisk, NoValueIsWrittenWithALineBreak) {
    const std::vector<Entry> entries = {{Key::UserName, u"太郎\r\nCountDwn: True\rStart   : 0\n"},
                                        {Key::WaveFile, u"a\r\n\nb.wav"}};
    EXPECT_EQ(Format(entries),
              u"UserName: 太郎 CountDwn: True Start   : 0 \r\nWaveFile: a  b.wav\r\n");
    ASSERT_TRUE(Write(Path(), entries));
    const ReadResult back = Read(Path());
    ASSERT_EQ(back.entries.size(), 2u);
    EXPECT_EQ(back.entries[0].key, Key::UserName);
    EXPECT_EQ(back.entries[1].value, u"a  b.wav");
}

// The longest name and sound path the windows take, in the widest characters
// of either form, make a file that is read back.
TEST_F(SettingsFileOnDisk, TheLargestFileTheWindowsCanMakeIsReadBack) {
    const size_t longest = 32767;
    // The first character fits code page 932 at two bytes. The other two do not and force UTF-8,
    // where each takes three bytes.
    for (char16_t c : {u'あ', u'한', u'\u301C'}) {
        SCOPED_TRACE(static_cast<int>(c));
        const std::vector<Entry> entries = {{Key::UserName, std::u16string(longest, c)},
                                            {Key::WaveFile, std::u16string(longest, c)},
                                            {Key::SaveSet, u"1"}};
        ASSERT_TRUE(Write(Path(), entries));
        const ReadResult back = Read(Path());
        EXPECT_EQ(back.status, ReadStatus::Read);
        EXPECT_EQ(back.entries, entries);
    }
    // The file left by the last round is UTF-8: two values of 32767 characters at three bytes each
    // make 196602 bytes, and the mark, keys and line ends push it above that.
    EXPECT_GT(folder_.ReadBytes(u"Yudetama Timer.Ini").size(), 2 * 3 * longest);
    // What would not be read is not written.
    const std::string before = folder_.ReadBytes(u"Yudetama Timer.Ini");
    // The value alone comes within two bytes of kMaxFileBytes. The three-byte mark, the
    // ten-character key and the CR LF add fifteen, so the file is too large whatever remainder the
    // division drops.
    EXPECT_FALSE(Write(Path(), {{Key::UserName, std::u16string(kMaxFileBytes / 3, u'한')}}));
    EXPECT_EQ(folder_.ReadBytes(u"Yudetama Timer.Ini"), before);
    EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"Yudetama Timer.Ini"}));
}

TEST_F(SettingsFileOnDisk, OldLeftoversOfKilledSavesAreRemovedAndNothingElse) {
    namespace fs = std::filesystem;
    // Sets a file's last write time back by the given minutes. The file must exist already, as
    // this form of last_write_time throws on failure.
    const auto age = [this](const char* name, std::chrono::minutes minutes) {
        fs::last_write_time(folder_.File(fs::path(name).u16string()),
                            fs::file_time_type::clock::now() - minutes);
    };
    // Each name misses the pattern of ".yt-", nine lower-case hex digits and ".tmp" in one point:
    // ten digits, eight digits, capitals, a further ending, no leading dot, or a g among the
    // digits. The settings file itself must stay too.
    const std::vector<std::string> stay = {
        ".yt-0123456789.tmp", ".yt-01234567.tmp", ".yt-ABCDEF012.tmp", ".yt-0123abcde.tmp.bak",
        "Yudetama Timer.Ini", "yt-0123abcde.tmp", ".yt-0123abcdg.tmp",
    };
    // All are made an hour old, so that only their names can keep them from being removed.
    for (const std::string& name : stay) {
        folder_.WriteBytes(fs::path(name).u16string(), "UserName: x\r\n");
        age(name.c_str(), std::chrono::minutes(60));
    }
    folder_.WriteBytes(u".yt-fedcba987.tmp", "UserName: fresh\r\n");  // a save under way
    age(".yt-fedcba987.tmp", std::chrono::minutes(1));
    // A folder whose name fits the pattern must survive as well.
    fs::create_directory(folder_.File(u".yt-111111111.tmp"));
    // Windows' C++ library cannot date a folder; it stays fresh there.
    std::error_code ec;
    fs::last_write_time(folder_.File(u".yt-111111111.tmp"),
                        fs::file_time_type::clock::now() - std::chrono::hours(1), ec);
    // These two fit in name, kind and age, and are the only ones the first call may remove.
    for (const char* name : {".yt-0123abcde.tmp", ".yt-a00000000.tmp"}) {
        folder_.WriteBytes(fs::path(name).u16string(), "UserName: left\r\n");
        age(name, std::chrono::minutes(15));
    }

    RemoveLeftovers(Path());
    // The maker of temporary names and the test for them must agree on the pattern; several calls
    // are tried in case the names differ.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(detail::IsTemporaryName(detail::TemporaryName()));
    std::vector<std::string> expected = stay;
    expected.insert(expected.end(), {".yt-fedcba987.tmp", ".yt-111111111.tmp"});
    // The lists are compared element by element, so the expected names have to be in sorted order.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folder_.Names(), expected);
    // No settings file yet: the leftovers go all the same.
    fs::remove(folder_.File(u"Yudetama Timer.Ini"));
    // The same file stayed when it was one minute old and goes at eleven, so the age limit lies
    // between the two.
    age(".yt-fedcba987.tmp", std::chrono::minutes(11));
    RemoveLeftovers(Path());
    EXPECT_FALSE(folder_.Exists(u".yt-fedcba987.tmp"));
}

// Read keeps both TimeM(0) lines in file order and leaves it to its caller which one counts. The
// lone CR after 20 ends a line, and the last line needs no end.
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
    // A save does not keep the LF ends: the file comes out with CR LF throughout.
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
        {"a file one byte over the largest",
         [](const fs::path& p) {
             std::ofstream(p, std::ios::binary) << std::string(kMaxFileBytes + 1, 'x');
         }},
        {"a file of 50 MB",
         [](const fs::path& p) {
             std::ofstream(p, std::ios::binary) << "UserName: big\r\n";
             // Lengthens the file to 52428800 bytes without writing them out. The stream above is
             // a temporary, closed at the end of its statement, so its bytes are in the file
             // before it is resized.
             fs::resize_file(p, 50u << 20);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file(Path());
        c.make(file);
        // Only a regular file has a dependable size, so a folder counts as 0 both before and after
        // the save.
        const auto size = fs::is_regular_file(file) ? fs::file_size(file) : 0;
        EXPECT_EQ(Read(Path()).status, ReadStatus::Failed);
        EXPECT_FALSE(Write(Path(), {{Key::UserName, u"new"}}));
        EXPECT_EQ(fs::is_regular_file(file) ? fs::file_size(file) : 0, size);
        EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"Yudetama Timer.Ini"}));
        // The folder case has another folder inside, so a plain remove would fail and the next
        // case could not make its file.
        fs::remove_all(file);
    }
    // The largest file that is read.
    folder_.WriteBytes(u"Yudetama Timer.Ini", "UserName: a" + std::string(kMaxFileBytes - 11, ' '));
    EXPECT_EQ(Read(Path()).status, ReadStatus::Read);
    // "UserName: a" is 11 bytes, and the padding brings the file to exactly kMaxFileBytes. All but
    // the ten characters of the key is value, trailing spaces included.
    EXPECT_EQ(Read(Path()).entries.at(0).value.size(), kMaxFileBytes - 10);
}

TEST_F(SettingsFileOnDisk, AReadOnlyFileIsNotReplaced) {
    namespace fs = std::filesystem;
    folder_.WriteBytes(u"Yudetama Timer.Ini", "UserName: old\r\n");
    const fs::path file(Path());
    // On POSIX systems renaming over a file asks for write permission on the folder, not on the
    // file, so these bits alone would not stop a replacement. The save has to respect them itself.
    fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    EXPECT_EQ(Read(Path()).status, ReadStatus::Read);
    EXPECT_FALSE(Write(Path(), {{Key::UserName, u"new"}}));
    EXPECT_EQ(folder_.ReadBytes(u"Yudetama Timer.Ini"), "UserName: old\r\n");
    EXPECT_EQ(folder_.Names(), (std::vector<std::string>{"Yudetama Timer.Ini"}));
    // With the owner's write bit back the same save succeeds, which shows that the missing bits
    // were the reason for the refusal.
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    EXPECT_TRUE(Write(Path(), {{Key::UserName, u"new"}}));
}

// A missing folder counts as Missing, just like a missing file; Failed is for something that is
// there but cannot be taken. Write does not create the folder.
TEST_F(SettingsFileOnDisk, MissingAndFailedAreToldApart) {
    EXPECT_EQ(Read(Path()).status, ReadStatus::Missing);
    EXPECT_EQ(Read(folder_.Path() + u"/no such folder/Yudetama Timer.Ini").status,
              ReadStatus::Missing);
    EXPECT_FALSE(Write(folder_.Path() + u"/no such folder/Yudetama Timer.Ini", {}));
}

}  // namespace
}  // namespace timer::settings_file
