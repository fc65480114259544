// The main window through the headless backend: start-up and the settings
// file, quitting, the watch with its notice and cancel, mode and time entry,
// the sound options and the Windows functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "gentoolcmd/gentoolcmd.h"
#include "platform/codepage.h"
#include "platform/headless.h"
#include "platform/pump.h"
#include "platform/services.h"
#include "timer/countdown_window/frm_time_msg.h"
#include "timer/drawn_texts.h"
#include "timer/main_window/frm_main.h"
#include "timer/main_window/program_top.h"
#include "timer/settings_file/settings_file.h"
#include "timer/timer_test_support.h"

namespace timer {
namespace {

using platform::WinState;
using platform::headless::Action;
using platform::sys_color::ButtonFace;
using platform::sys_color::WindowBackground;

// Drives the timer's main window in a headless session with a set clock and a temporary program
// folder, then checks what the session recorded: message boxes, captions, sounds, exit and power
// requests, and the settings file. Rig ties session, folder and window together, and SetUpRig adds
// a settings file made by Saved, whose text serves both as input and as the expected output. User
// actions meant for a moment inside the run are booked on the session before Run. Once Run has
// returned, Perform acts on the window directly, and the recorded lists can be read in the order
// things happened.
constexpr char16_t kIni[] = u"Yudetama Timer.Ini";
constexpr char16_t kSleepQuestion[] =
    u"このまま電源を落としますか？\r\n\r\n[はい] --- ＰＣの電源を落とします。\r\n\r\n"
    u"[いいえ] - Yudetama Timer を終了します。";

// Widens digit by digit, which works because to_string yields plain ASCII. There is no padding: 7
// gives "7", the form in which the settings file and the labels show numbers, while targets and
// captions use two digits.
std::u16string Num(int n) {
    const std::string s = std::to_string(n);
    return {s.begin(), s.end()};
}

// What the settings file holds, in the writer's own form.
struct Saved {
    int Mode = 0;  // 0 wake-up, 1 sleep, 2 countdown, -1 none
    // Apart from User and WaveFile, these defaults equal what a first start writes on quitting,
    // and the quit test relies on that. Changing one here changes the expected file as well as the
    // set-up of the tests that leave it alone.
    int WakeH = 23, WakeM = 0, SleepH = 23, SleepM = 0, CountDown = 5, Lead = 5;
    int Start = 1, Wave = 1, Notice = 1, SaveSet = 1;
    std::u16string User = u"ABC";
    std::u16string WaveFile = u"C:\\Sounds\\alarm.wav";

    // Builds the whole file in the writer's line order, and tests compare it exactly, so order,
    // spacing and even the small m in "Timem(1)" matter. Each key with its colon and blank takes
    // ten characters, which puts the value at the eleventh, where the reader looks for it.
    std::u16string Text() const {
        std::u16string t;
        auto line = [&t](std::u16string_view key, const std::u16string& value) {
            t += key;
            t += value;
            t += u"\r\n";
        };
        auto boolean = [](bool b) { return std::u16string(b ? u"True" : u"False"); };
        line(u"UserName: ", User);
        line(u"Ohayo-  : ", boolean(Mode == 0));
        line(u"TimeH(0): ", Num(WakeH));
        line(u"TimeM(0): ", Num(WakeM));
        line(u"Oyasumi-: ", boolean(Mode == 1));
        line(u"TimeH(1): ", Num(SleepH));
        line(u"Timem(1): ", Num(SleepM));
        line(u"Start   : ", Num(Start));
        line(u"Wave    : ", Num(Wave));
        line(u"WaveFile: ", WaveFile);
        line(u"TimeChk : ", Num(Notice));
        line(u"ChkCount: ", Num(Lead));
        // Countdown has no False line. With Mode 2 and SaveSet 0 the file holds two False mode
        // lines and nothing else about the mode, so the next start finds none selected; Mode -1
        // gives the same mode lines.
        if (Mode == 2 && SaveSet == 1) line(u"CountDwn: ", u"True");
        line(u"TimeM(4): ", Num(CountDown));
        line(u"SaveSet : ", Num(SaveSet));
        return t;
    }
};

constexpr platform::CivilDate kDay{1999, 12, 16};
// Expected exit date where a target lies past midnight, such as a sleep time of 06:00 watched from
// 22:00.
constexpr platform::CivilDate kNextDay{1999, 12, 17};

// One run of the program: the headless session, its program folder and the
// main window.
struct Rig {
    // Folder and clock are set before the window runs, as start-up reads the settings from the
    // folder and may begin a watch on that clock at once.
    explicit Rig(std::u16string_view clock = u"12:00:00") {
        s.SetProgramFolder(folder.Path());
        s.SetClock(kDay, clock);
    }

    void WriteSettings(const std::u16string& text) {
        // Files go in and come out as code page bytes. Tests whose names need UTF-8 compare the
        // raw bytes through ReadBytes instead.
        folder.WriteBytes(kIni, platform::ToAnsi(text));
    }
    std::u16string Settings() const { return platform::FromAnsi(folder.ReadBytes(kIni)); }

    // Returns when the program has ended, but also when it is left idle with nothing booked;
    // several tests find Ended() false afterwards. The window then still takes actions through
    // Perform.
    void Run() {
        platform::Run([this] { frm.Form_Initialize(); });
    }
    // For actions that must be possible. Where a click has to be refused, as on a disabled button,
    // the tests call the session's own Perform and expect false.
    void Perform(const Action& a) { EXPECT_TRUE(s.Perform(a)); }

    std::vector<std::u16string> BoxTitles() const {
        std::vector<std::u16string> titles;
        for (const auto& b : s.MessageBoxes()) titles.push_back(b.Title);
        return titles;
    }
    // Times of day at which the countdown window was shown.
    std::vector<std::u16string> NoticesShown() const {
        std::vector<std::u16string> at;
        for (const auto& e : s.WindowEvents())
            if (e.Form == u"FrmTimeMsg" && e.What == "shown") at.push_back(e.At.Clock);
        return at;
    }
    // Looks through every caption the window has had. The caption of a running watch is often
    // replaced before Run returns, by the suspended mark for instance, so the current caption
    // would not show it.
    bool CaptionSeen(std::u16string_view caption) const {
        const auto all = s.Captions(u"FrmMain");
        return std::find(all.begin(), all.end(), caption) != all.end();
    }

    // Members are built in this order and destroyed in reverse: the session exists before the
    // window is created and outlives it. Keep it ahead of the window.
    platform::headless::Session s;
    test::TempFolder folder;
    FrmMain frm;
};

// A run whose settings file holds `setup`.
struct SetUpRig : Rig {
    // Start is 1 unless the set-up changes it, so the watch begins by itself during Run, at the
    // clock time given here. Tests that want an idle window set Start to 0.
    explicit SetUpRig(const Saved& setup, std::u16string_view clock = u"12:00:00") : Rig(clock) {
        WriteSettings(setup.Text());
    }
};

// ---------------------------------------------------------------------------
// Start-up and quitting
// ---------------------------------------------------------------------------

TEST(MainWindowStartUp, FirstStartShowsTheDefaultsAndStartsNoWatch) {
    // The start box is ticked by default, yet without a settings file no watch begins: TargetTime
    // stays empty and the window stays at normal size.
    Rig r;
    r.Run();
    const FrmMain& frm = r.frm;
    EXPECT_FALSE(r.s.Ended());
    EXPECT_TRUE(frm.Visible());
    EXPECT_EQ(frm.WindowState(), WinState::Normal);
    EXPECT_EQ(frm.Caption(), u"Yudetama Timer  - Version 1.20");
    EXPECT_EQ(frm.Tag(), u"1.20");
    EXPECT_EQ(frm.Height(), 6255);
    // Centred on the 1024 x 768 pixel screen at its compact height.
    EXPECT_DOUBLE_EQ(frm.Top(), (768 * 15 - 6255) / 2.0);
    // Positions are in twips, 15 to a pixel. The height gives 768 * 15 = 11520, less 6255 leaves
    // 5265, and half of that is 2632.5; the fraction is why Top and Left are compared as doubles.
    EXPECT_DOUBLE_EQ(frm.Left(), (1024 * 15 - frm.Width()) / 2.0);
    EXPECT_EQ(frm.CmbMenu.Text(), u"Windows終了");
    EXPECT_FALSE(frm.CmbMenu.Enabled());
    EXPECT_FALSE(frm.CmdExitWin.Enabled());
    EXPECT_TRUE(frm.OptMode(0).Value());
    EXPECT_EQ(frm.ChkStart.Value(), 1);
    EXPECT_TRUE(frm.TargetTime.empty());
    EXPECT_FALSE(frm.LblWave.Tag().empty());
    EXPECT_TRUE(r.s.MessageBoxes().empty());
    // Showing the window leaves the folder empty. The file first appears when a watch is started
    // or the program is quit by its own commands.
    EXPECT_TRUE(r.folder.Names().empty());
}

TEST(MainWindowStartUp, FirstStartTakesTheDefaultSoundFromTheProgramsDrive) {
    Rig r;
    // The drive letter of the default sound follows the program folder: a program in D:\Tools
    // looks on D:. The label's tag keeps the full path, while its caption shows the first ten and
    // the last ten characters around three dots.
    r.s.SetProgramFolder(u"D:\\Tools");
    r.Run();
    EXPECT_EQ(r.frm.LblWave.Tag(), u"D:\\Program Files\\Icq\\Sounds\\Message.Wav");
    EXPECT_EQ(r.frm.LblWave.Caption(), u"D:\\Program...essage.Wav");
}

TEST(MainWindowStartUp, FirstStartTakesThePlatformsOwnAlarmWhereTheDefaultIsMissing) {
    Rig r;
    r.s.SetProgramFolder(u"D:\\Tools");
    // Same program folder as in the test before, so the sound set here is what displaces the path
    // built from the drive. The caption must match the shared path shortener's result for the full
    // tag.
    r.s.SetOwnAlarmSound(u"/opt/yudetama-timer/sounds/yudetama-alarm.wav");
    r.Run();
    EXPECT_EQ(r.frm.LblWave.Tag(), u"/opt/yudetama-timer/sounds/yudetama-alarm.wav");
    EXPECT_EQ(r.frm.LblWave.Caption(),
              gentoolcmd::FormatPathName(24, u"/opt/yudetama-timer/sounds/yudetama-alarm.wav"));
}

TEST(MainWindowStartUp, ASecondInstanceEndsAtOnceWithoutAMessage) {
    // The file asks for an immediate watch. An instance that got past the check for another one
    // would show its window or start watching; the unchanged file and the invisible window show
    // that it stopped earlier.
    SetUpRig r(Saved{});
    r.s.SetOtherInstanceRunning(true);
    r.Run();
    EXPECT_TRUE(r.s.Ended());
    EXPECT_TRUE(r.s.MessageBoxes().empty());
    EXPECT_TRUE(r.s.ExitRequests().empty());
    EXPECT_FALSE(r.frm.Visible());
    EXPECT_EQ(r.Settings(), Saved{}.Text());
}

TEST(MainWindowStartUp, ReadsEachLineIntoItsControlAndWritesThemBack) {
    Rig r;
    // One file mixes the reader's tolerances: keys and True/False match in any letter case, a
    // repeated key takes its last value (minute 10, then 20), unknown, short and empty lines are
    // skipped, and the last line needs no line end.
    r.WriteSettings(
        u"username: ABC\r\n"
        u"Ohayo-  : False\r\n"
        u"Oyasumi-: TRUE\r\n"
        u"TimeH(1): 7\r\n"
        u"Timem(1): 30\r\n"
        u"TimeM(0): 10\r\n"
        u"TimeM(0): 20\r\n"
        u"Start   : 0\r\n"
        u"Wave    : 0\r\n"
        u"WaveFile: C:\\Sounds\\Morning Alarm Clock.wav\r\n"
        u"TimeChk : 0\r\n"
        u"ChkCount: 12\r\n"
        u"TimeM(4): 45\r\n"
        u"SaveSet : 0\r\n"
        u"Unknown  : 1\r\n"
        u"short\r\n"
        u"\r\n"
        u"TimeH(0):7");
    // Quitting through the button writes the file again, so one run checks both the reading and
    // the writing.
    r.s.After(60, Action::Click(u"FrmMain.CmdEnd"));
    r.Run();

    const FrmMain& frm = r.frm;
    EXPECT_EQ(frm.TxtUser.Text(), u"ABC");
    EXPECT_FALSE(frm.OptMode(0).Value());
    EXPECT_TRUE(frm.OptMode(1).Value());
    EXPECT_EQ(frm.VscH(1).Value(), 7);
    EXPECT_EQ(frm.LblTimeH(1).Caption(), u"7");
    EXPECT_EQ(frm.LblTimeM(1).Caption(), u"30");
    EXPECT_EQ(frm.VscM(0).Value(), 20);
    // "TimeH(0):7" holds nothing from its eleventh character on: hour 0.
    EXPECT_EQ(frm.LblTimeH(0).Caption(), u"0");
    EXPECT_EQ(frm.ChkStart.Value(), 0);
    EXPECT_EQ(frm.ChkWave.Value(), 0);
    EXPECT_EQ(frm.LblWave.BackColor(), ButtonFace);
    EXPECT_FALSE(frm.CmdWave.Enabled());
    EXPECT_EQ(frm.LblWave.Tag(), u"C:\\Sounds\\Morning Alarm Clock.wav");
    EXPECT_EQ(frm.LblWave.Caption(), u"C:\\Sounds\\... Clock.wav");
    // The names cross over: the TimeChk line sets the box ChkCountDown, and the ChkCount line sets
    // the minutes in LblTimeM(3).
    EXPECT_EQ(frm.ChkCountDown.Value(), 0);
    EXPECT_EQ(frm.LblTimeM(3).Caption(), u"12");
    EXPECT_EQ(frm.LblTimeM(4).Caption(), u"45");
    EXPECT_EQ(frm.ChkSaveSet.Value(), 0);
    EXPECT_EQ(r.s.WindowStates(u"FrmMain").back(), WinState::Normal);
    EXPECT_TRUE(r.s.MessageBoxes().empty());

    ASSERT_TRUE(r.s.Ended());
    // The rewritten file is in the writer's own form. The odd spellings, the repeated minute and
    // the unknown line are gone, and the malformed hour line has become hour 0 in place of the
    // default 23.
    Saved written;
    written.Mode = 1;
    written.WakeH = 0;
    written.WakeM = 20;
    written.SleepH = 7;
    written.SleepM = 30;
    written.Start = 0;
    written.Wave = 0;
    written.WaveFile = u"C:\\Sounds\\Morning Alarm Clock.wav";
    written.Notice = 0;
    written.Lead = 12;
    written.CountDown = 45;
    written.SaveSet = 0;
    EXPECT_EQ(r.Settings(), written.Text());
}

TEST(MainWindowStartUp, TheModeLinesActInTheirOrder) {
    struct Case {
        std::u16string lines;
        int mode;  // -1: none selected
    };
    // Wake-up is selected before the file is read, and a False line clears just its own button. In
    // the fourth case both are cleared and nothing is left selected; in the last, sleep is
    // selected, cleared again and followed by the countdown.
    const Case cases[] = {
        {u"Ohayo-  : True\r\nOyasumi-: False\r\n", 0},
        {u"Ohayo-  : False\r\nOyasumi-: True\r\n", 1},
        {u"Ohayo-  : False\r\nOyasumi-: False\r\nCountDwn: True\r\n", 2},
        {u"Ohayo-  : False\r\nOyasumi-: False\r\n", -1},
        // False leaves another selected mode alone.
        {u"Oyasumi-: True\r\nOhayo-  : false\r\n", 1},
        {u"Ohayo-  : False\r\nOyasumi-: True\r\nOyasumi-: False\r\nCountDwn: true\r\n", 2},
    };
    for (const Case& c : cases) {
        Rig r;
        // Start 0 keeps the window idle, so that the buttons and rows can be read before a watch
        // touches them.
        r.WriteSettings(u"Start   : 0\r\n" + c.lines);
        r.Run();
        for (int16_t i = 0; i < 3; ++i)
            EXPECT_EQ(r.frm.OptMode(i).Value(), i == c.mode)
                << "mode " << c.mode << ", button " << i;
        // The enabled rows follow the last mode that became selected.
        const int rowMode = c.mode == -1 ? 0 : c.mode;
        EXPECT_EQ(r.frm.VscH(0).Enabled(), rowMode == 0) << c.mode;
        EXPECT_EQ(r.frm.VscH(1).Enabled(), rowMode == 1) << c.mode;
        EXPECT_EQ(r.frm.VscM(4).Enabled(), rowMode == 2) << c.mode;
        EXPECT_EQ(r.frm.ChkSaveSet.Enabled(), rowMode == 2) << c.mode;
    }
}

TEST(MainWindowStartUp, ValuesTheWriterNeverWritesAreIgnored) {
    Rig r;
    // Each bad value leaves what was there before: hour 24 keeps 23, minute -1 keeps 0, a
    // countdown of 0 and a lead of 60 both keep 5. The second Start line shows that a bad repeat
    // does not undo the good 0 above it. Wave 2 is the exception and is taken over.
    r.WriteSettings(
        u"Start   : 0\r\n"
        u"TimeH(0): 24\r\n"
        u"TimeM(0): -1\r\n"
        u"TimeM(4): 0\r\n"
        u"ChkCount: 60\r\n"
        u"Ohayo-  : Yes\r\n"
        u"Start   : 3\r\n"
        u"TimeChk : -1\r\n"
        u"SaveSet : 1e9\r\n"
        u"Wave    : 2\r\n");
    r.Run();
    const FrmMain& frm = r.frm;
    EXPECT_FALSE(r.s.Ended());
    EXPECT_TRUE(r.s.MessageBoxes().empty());
    EXPECT_EQ(frm.WindowState(), WinState::Normal);
    EXPECT_EQ(frm.LblTimeH(0).Caption(), u"23");
    EXPECT_EQ(frm.LblTimeM(0).Caption(), u"0");
    EXPECT_EQ(frm.LblTimeM(4).Caption(), u"5");
    EXPECT_EQ(frm.LblTimeM(3).Caption(), u"5");
    EXPECT_TRUE(frm.OptMode(0).Value());
    EXPECT_EQ(frm.ChkStart.Value(), 0);
    EXPECT_EQ(frm.ChkCountDown.Value(), 1);
    EXPECT_EQ(frm.ChkSaveSet.Value(), 1);
    // Grey is a check box's own value: the chooser locks as when unticked.
    EXPECT_EQ(frm.ChkWave.Value(), 2);
    EXPECT_EQ(frm.LblWave.BackColor(), ButtonFace);
    EXPECT_FALSE(frm.CmdWave.Enabled());
}

TEST(MainWindowStartUp, AnUnreadableFileIsToldAndTheDefaultsStay) {
    Rig r;
    // A directory under the settings file's name makes opening it as a file fail, without
    // depending on file permissions.
    std::filesystem::create_directory(r.folder.File(kIni));
    r.Run();
    EXPECT_FALSE(r.s.Ended());
    ASSERT_EQ(r.s.MessageBoxes().size(), 1u);
    EXPECT_EQ(r.s.MessageBoxes()[0].Title, u"Yudetama Timer");
    EXPECT_EQ(r.frm.WindowState(), WinState::Normal);
    // The defaults include a ticked start box, yet a failed read begins no watch, just as on a
    // first start.
    EXPECT_TRUE(r.frm.TargetTime.empty());
    EXPECT_FALSE(r.frm.LblWave.Tag().empty());
}

TEST(MainWindowStartUp, AFileThatCouldNotBeReadIsNeverReplaced) {
    // Too large to be a settings file: its content is not ours to drop.
    const std::string big = "UserName: mine\r\n" + std::string(settings_file::kMaxFileBytes, ' ');
    // The refusal to save depends on the failed read at start-up, not on the state of the file at
    // saving. In the second round the file is readable by then, and it still must not be
    // overwritten.
    for (bool readableLater : {false, true}) {
        SCOPED_TRACE(readableLater ? "readable by the save" : "still unreadable");
        Rig r;
        r.folder.WriteBytes(kIni, big);
        // Replaces the big file half a minute before the quit, as if the user had repaired it by
        // hand while the program ran.
        if (readableLater)
            r.s.At(u"12:00:30", Action::Call([&r] { r.WriteSettings(u"UserName: fixed\r\n"); }));
        r.s.At(u"12:01:00", Action::Click(u"FrmMain.CmdEnd"));
        r.Run();
        EXPECT_TRUE(r.s.Ended());
        // One box for the failed read at start-up and one for the refused save. The program ends
        // all the same, so a save that cannot be made does not keep the user from quitting.
        ASSERT_EQ(r.s.MessageBoxes().size(), 2u);
        EXPECT_EQ(r.s.MessageBoxes()[1].At.Clock, u"12:01:00");
        EXPECT_NE(r.s.MessageBoxes()[1].Text.find(u"保存できませんでした"), std::u16string::npos);
        EXPECT_EQ(r.folder.ReadBytes(kIni), readableLater ? "UserName: fixed\r\n" : big);
    }
}

TEST(MainWindowStartUp, AStartWhoseWriteFailsStillWatches) {
    Rig r;
    // The directory blocks the read at start-up and also the write that CmdStart makes before
    // watching. That gives two boxes with different texts, and the watch for the default 23:00
    // goes on in spite of the second.
    std::filesystem::create_directory(r.folder.File(kIni));
    r.s.At(u"12:01:00", Action::Click(u"FrmMain.CmdStart"));
    r.s.At(u"12:02:00", Action::Restore(u"FrmMain"));
    r.Run();
    EXPECT_FALSE(r.s.Ended());
    ASSERT_EQ(r.s.MessageBoxes().size(), 2u);
    EXPECT_EQ(r.s.MessageBoxes()[1].Title, u"Yudetama Timer");
    EXPECT_EQ(r.s.MessageBoxes()[1].At.Clock, u"12:01:00");
    EXPECT_NE(r.s.MessageBoxes()[0].Text, r.s.MessageBoxes()[1].Text);
    EXPECT_TRUE(r.CaptionSeen(u"お目覚め - 23:00"));
    EXPECT_EQ(r.frm.Caption(), u"お目覚め - 23:00 - 中断中");
}

TEST(MainWindowQuit, QuitCommandsWriteTheSettingsAndEnd) {
    // The button and the menu entry must do the same: write the file, then end.
    for (const char16_t* target : {u"FrmMain.CmdEnd", u"FrmMain.MnuEnd"}) {
        Rig r;
        r.s.After(10, Action::TypeText(u"FrmMain.TxtUser", u"ゆで卵"));
        r.s.After(20, Action::Click(target));
        r.Run();
        EXPECT_TRUE(r.s.Ended());
        Saved expected;
        expected.User = u"ゆで卵";
        // The default sound path depends on the temporary program folder, so it is taken from the
        // window instead of being spelled out.
        expected.WaveFile = r.frm.LblWave.Tag();
        EXPECT_EQ(r.Settings(), expected.Text());
    }
}

// Typed or chosen, saved on quitting and read at the next start: every
// character comes back, however long the name the box takes.
TEST(MainWindowQuit, WhatIsTypedAndChosenComesBackAtTheNextStart) {
    struct Case {
        const char* what;
        std::u16string typed, chosen;
        std::u16string name;  // as the box holds it
        // Whether the saved file must begin with the UTF-8 mark. The code page is kept as long as
        // it can hold every character of the name and the path.
        bool utf8;
    };
    // Both names fill the box to its limit. One is made of a character found in code page 932, the
    // other of one that is not, so the longest line is tried in both encodings.
    const std::u16string longest(platform::TextBox::kSingleLineMaxLength, u'あ');
    const std::u16string longestHangul(platform::TextBox::kSingleLineMaxLength, u'한');
    // The full-width tilde of the first case has a place in code page 932, while WAVE DASH and
    // MINUS SIGN do not and force UTF-8. One あ beyond the limit is cut off. In a paste, CR LF, a
    // lone CR or a lone LF each become one blank; a break kept in the name would turn the rest of
    // it into settings lines of its own, such as "CountDwn: True".
    const Case cases[] = {
        {"code page 932", u"ゆで卵～", u"C:\\サウンド\\ベル.wav", u"ゆで卵～", false},
        {"é, ë and ü", u"Zoë Müller", u"/home/u/Musique/réveil-ü.wav", u"Zoë Müller", true},
        {"ö", u"Jörg", u"C:\\Users\\Jörg\\Ölwecker.wav", u"Jörg", true},
        {"Hangul", u"김민준", u"/home/u/음악/알람.wav", u"김민준", true},
        {"an emoji", u"\U0001F95A", u"/home/u/\U0001F95A.wav", u"\U0001F95A", true},
        {"WAVE DASH and MINUS SIGN", u"\u301C\u2212", u"/x/a\u301Cb\u2212c.wav", u"\u301C\u2212",
         true},
        {"the longest name, all あ", longest + u"あ", u"C:\\a.wav", longest, false},
        {"the longest name, no character of code page 932", longestHangul, u"C:\\a.wav",
         longestHangul, true},
        {"a paste with CR LF", u"太郎\r\nCountDwn: True\r\n", u"C:\\a.wav", u"太郎 CountDwn: True ",
         false},
        {"a paste with a lone CR", u"太郎\rStart   : 1", u"C:\\a.wav", u"太郎 Start   : 1", false},
        {"a paste with a lone LF", u"太郎\nStart   : 1\n", u"C:\\a.wav", u"太郎 Start   : 1 ",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The folder lives across both runs, as it carries the file from the first to the second.
        // The inner block ends the first session and its window before the second session is made.
        test::TempFolder folder;
        std::string first;
        {
            platform::headless::Session s;
            s.SetProgramFolder(folder.Path());
            s.OnFileDialog(c.chosen);
            s.After(10, Action::TypeText(u"FrmMain.TxtUser", c.typed));
            s.After(20, Action::Click(u"FrmMain.CmdWave"));
            // Unticks the start box, so the second run comes up idle and reaches its quit instead
            // of going into a watch.
            s.After(30, Action::Click(u"FrmMain.ChkStart"));
            s.After(40, Action::Click(u"FrmMain.CmdEnd"));
            FrmMain frm;
            platform::Run([&frm] { frm.Form_Initialize(); });
            EXPECT_TRUE(s.Ended());
            EXPECT_TRUE(s.MessageBoxes().empty());
            first = folder.ReadBytes(kIni);
            // A search limited to position 0 is a test for the beginning of the file: the three
            // bytes of the UTF-8 mark must stand directly before the first key.
            EXPECT_EQ(first.rfind("\xEF\xBB\xBFUserName: ", 0) == 0, c.utf8);
        }
        platform::headless::Session s;
        s.SetProgramFolder(folder.Path());
        s.After(10, Action::Click(u"FrmMain.CmdEnd"));
        FrmMain frm;
        platform::Run([&frm] { frm.Form_Initialize(); });
        EXPECT_TRUE(s.MessageBoxes().empty());
        EXPECT_EQ(frm.TxtUser.Text(), c.name);
        EXPECT_EQ(frm.LblWave.Tag(), c.chosen);
        EXPECT_EQ(frm.ChkStart.Value(), 0);
        // The second save writes what the first did.
        EXPECT_EQ(folder.ReadBytes(kIni), first);
        // No temporary file of either save may stay behind.
        EXPECT_EQ(folder.Names(), (std::vector<std::string>{"Yudetama Timer.Ini"}));
    }
}

TEST(MainWindowStartUp, AStartRemovesOnlyOldLeftoversOfKilledSaves) {
    namespace fs = std::filesystem;
    Rig r;
    r.WriteSettings(u"UserName: ABC\r\nStart   : 0\r\n");
    // Three near misses: the first name has the right form and will be made old, the second has
    // the right form but stays fresh, and the third will be old but has a character too many at
    // its end.
    for (const char16_t* name : {u".yt-0123abcde.tmp", u".yt-0123abcdf.tmp", u".yt-0123abcde.tmp~"})
        r.folder.WriteBytes(name, "UserName: left\r\n");
    // Ages the first and the third by two hours. Removal needs both the right name and enough age,
    // so of the three just the first disappears; a fresh file might belong to a save still going
    // on.
    for (const char16_t* name : {u".yt-0123abcde.tmp", u".yt-0123abcde.tmp~"})
        fs::last_write_time(r.folder.File(name),
                            fs::file_time_type::clock::now() - std::chrono::hours(2));
    // Closing the frame does not save, so the list of names below shows the work of the start
    // alone.
    r.s.After(10, Action::Close(u"FrmMain"));
    r.Run();
    EXPECT_EQ(r.frm.TxtUser.Text(), u"ABC");
    EXPECT_EQ(r.folder.Names(), (std::vector<std::string>{".yt-0123abcde.tmp~", ".yt-0123abcdf.tmp",
                                                          "Yudetama Timer.Ini"}));
}

TEST(MainWindowQuit, ClosingTheFrameEndsWithoutWriting) {
    {
        // Without a settings file, closing must not create one either.
        Rig idle;
        idle.s.After(10, Action::Close(u"FrmMain"));
        idle.Run();
        EXPECT_TRUE(idle.s.Ended());
        EXPECT_TRUE(idle.folder.Names().empty());
    }
    // While a watch runs the file stays as the start wrote it.
    Saved setup;
    setup.Mode = 1;
    SetUpRig r(setup);
    // Changes the name while the watch runs. If closing did save, the changed name would appear in
    // the file.
    r.s.After(10, Action::Call([&r] { r.frm.TxtUser.SetText(u"changed"); }));
    r.s.After(20, Action::Close(u"FrmMain"));
    r.Run();
    EXPECT_TRUE(r.s.Ended());
    EXPECT_TRUE(r.s.ExitRequests().empty());
    EXPECT_EQ(r.Settings(), setup.Text());
}

// ---------------------------------------------------------------------------
// The watch
// ---------------------------------------------------------------------------

TEST(MainWindowWatch, TargetsAndTheirExitRequests) {
    struct Case {
        int mode, hour, minute, countdown;
        const char16_t* start;
        const char16_t* target;
        const char16_t* caption;
        platform::CivilDate exitDate;
        const char16_t* exitAt;
    };
    // A countdown target keeps the seconds of its start: 23:58:10 plus 5 minutes is 00:03:10.
    // Without the notice the watch goes by hour and minute, so the power-off already comes at
    // 00:03:00. Likewise a sleep time of 22:00 started at 22:00:40 is inside its minute and is met
    // at once.
    const Case cases[] = {
        // A target earlier in the day is met after midnight.
        {1, 6, 0, 5, u"22:00:00", u"06:00:00", u"おやすみ - 06:00", kNextDay, u"06:00:00"},
        {1, 5, 7, 5, u"22:00:00", u"05:07:00", u"おやすみ - 05:07", kNextDay, u"05:07:00"},
        // The minute of the start is met at once.
        {1, 22, 0, 5, u"22:00:40", u"22:00:00", u"おやすみ - 22:00", kDay, u"22:00:40"},
        // A countdown powers off at the start of its target minute.
        {2, 0, 0, 5, u"23:58:10", u"00:03:10", u"ｶｳﾝﾄﾀﾞｳﾝ - 00:03", kNextDay, u"00:03:00"},
        {2, 0, 0, 5, u"09:00:20", u"09:05:20", u"ｶｳﾝﾄﾀﾞｳﾝ - 09:05", kDay, u"09:05:00"},
        {2, 0, 0, 60, u"23:30:59", u"00:30:59", u"ｶｳﾝﾄﾀﾞｳﾝ - 00:30", kNextDay, u"00:30:00"},
    };
    for (const Case& c : cases) {
        Saved setup;
        setup.Mode = c.mode;
        setup.SleepH = c.hour;
        setup.SleepM = c.minute;
        setup.CountDown = c.countdown;
        // With the notice on, the countdown window would take over and change the exit second, as
        // in the notice test further down.
        setup.Notice = 0;
        SetUpRig r(setup, c.start);
        r.Run();
        // The clock text is eight ASCII characters, so it can be narrowed directly to label a
        // failing case.
        const std::string where(c.start, c.start + 8);
        EXPECT_EQ(r.frm.TargetTime, c.target) << where;
        EXPECT_TRUE(r.CaptionSeen(c.caption)) << where;
        ASSERT_EQ(r.s.ExitRequests().size(), 1u) << where;
        EXPECT_EQ(r.s.ExitRequests()[0].Flags, 1) << where;
        EXPECT_EQ(r.s.ExitRequests()[0].At.Date, c.exitDate) << where;
        EXPECT_EQ(r.s.ExitRequests()[0].At.Clock, c.exitAt) << where;
        EXPECT_TRUE(r.s.Ended());
    }
}

TEST(MainWindowWatch, WakeUpGreetsAsksAndEndsOnNo) {
    for (int wave : {1, 0}) {
        Saved setup;
        setup.WakeH = 7;
        setup.WakeM = 5;
        setup.Wave = wave;
        // Starting inside the target minute makes the wake-up ring at once, at 07:05:30, with no
        // waiting in between.
        SetUpRig r(setup, u"07:05:30");
        r.Run();

        EXPECT_EQ(r.frm.TargetTime, u"07:05:00");
        EXPECT_TRUE(r.s.Ended());
        ASSERT_EQ(r.s.MessageBoxes().size(), 2u);
        const auto& hello = r.s.MessageBoxes()[0];
        EXPECT_EQ(hello.Text, u"ABCさん、時間ですよ！ 起きて～！");
        EXPECT_EQ(hello.Title, u"お目覚めタイマー");
        EXPECT_EQ(hello.Style, platform::vb::Information);
        EXPECT_EQ(hello.At.Clock, u"07:05:30");
        const auto& ask = r.s.MessageBoxes()[1];
        EXPECT_EQ(ask.Text, kSleepQuestion);
        EXPECT_EQ(ask.Title, u"終了確認");
        EXPECT_EQ(ask.Style,
                  platform::vb::YesNo | platform::vb::Question | platform::vb::DefaultButton2);
        // No answer was booked for this box, so it gets its default, the second button. No means
        // ending the program without an exit request.
        EXPECT_EQ(ask.Answer, platform::vb::No);
        EXPECT_TRUE(r.s.ExitRequests().empty());
        // No leaves the file as the start wrote it.
        EXPECT_EQ(r.Settings(), setup.Text());
        if (wave == 1) {
            ASSERT_EQ(r.s.Sounds().size(), 2u);
            EXPECT_EQ(r.s.Sounds()[0].Name, setup.WaveFile);
            // Async lets the greeting open while the sound plays, and Loop repeats it for as long
            // as the greeting stands. With the sound box unticked there is no sound request at
            // all.
            EXPECT_EQ(r.s.Sounds()[0].Flags,
                      platform::snd::Async | platform::snd::NoDefault | platform::snd::Loop);
            EXPECT_EQ(r.s.Sounds()[1].Name, u"");
            EXPECT_EQ(r.s.Sounds()[1].Flags, platform::snd::Async);
        } else {
            EXPECT_TRUE(r.s.Sounds().empty());
        }
    }
}

TEST(MainWindowWatch, AFailedExitInTheTargetMinuteRepeatsTheWakeUp) {
    Saved setup;
    setup.WakeH = 7;
    setup.WakeM = 5;
    // Two seconds before the minute is over there is still time for another pass after the failed
    // exit.
    SetUpRig r(setup, u"07:05:58");
    r.s.SetExitAccepted(false);
    // The Yes serves the first question. The repeated one falls back to No, which ends the
    // program, so five boxes go with a single exit request.
    r.s.OnMessageBox(u"終了確認", platform::vb::Yes);
    r.Run();
    EXPECT_TRUE(r.s.Ended());
    EXPECT_EQ(r.BoxTitles(),
              (std::vector<std::u16string>{u"お目覚めタイマー", u"終了確認", u"ExitWindows",
                                           u"お目覚めタイマー", u"終了確認"}));
    EXPECT_EQ(r.s.MessageBoxes()[2].Text, u"ｼｽﾃﾑｴﾗｰが発生しました。");
    ASSERT_EQ(r.s.ExitRequests().size(), 1u);
    EXPECT_FALSE(r.s.ExitRequests()[0].Accepted);
}

TEST(MainWindowWatch, AFailedShutDownIsRetriedEachSecondOfTheTargetMinute) {
    Saved setup;
    setup.Mode = 1;
    setup.SleepH = 22;
    setup.Notice = 0;
    // Ten seconds are left of the target minute, 50 to 59. Each brings one refused request and one
    // error box, hence ten of both.
    SetUpRig r(setup, u"22:00:50");
    r.s.SetExitAccepted(false);
    // The watch outlives its failed minute; the restore is what stops it, as the suspended mark in
    // the last caption shows.
    r.s.At(u"22:30:00", Action::Restore(u"FrmMain"));
    r.Run();
    EXPECT_FALSE(r.s.Ended());
    ASSERT_EQ(r.s.ExitRequests().size(), 10u);
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(r.s.ExitRequests()[i].At.Clock, u"22:00:5" + Num(static_cast<int>(i)));
    EXPECT_EQ(r.s.MessageBoxes().size(), 10u);
    EXPECT_EQ(r.frm.Caption(), u"おやすみ - 22:00 - 中断中");
}

TEST(MainWindowWatch, RestoreSuspendsAndANewStartReplacesTheCaption) {
    Saved setup;
    setup.Mode = 1;
    setup.Notice = 0;
    SetUpRig r(setup);
    r.s.At(u"12:10:00", Action::Restore(u"FrmMain"));
    // Height changes are resizes too; the mark stays single.
    r.s.At(u"12:11:00", Action::Click(u"FrmMain.CmdOmake"));
    r.s.At(u"12:12:00", Action::Click(u"FrmMain.CmdOmake"));
    r.s.At(u"12:13:00", Action::Click(u"FrmMain.CmdStart"));
    r.s.At(u"12:14:00", Action::Restore(u"FrmMain"));
    r.Run();
    EXPECT_FALSE(r.s.Ended());
    EXPECT_TRUE(r.s.ExitRequests().empty());
    std::vector<std::u16string> captions;
    // The history can hold the same caption several times in a row, so neighbouring repeats are
    // folded into one before comparing.
    for (const auto& c : r.s.Captions(u"FrmMain"))
        if (captions.empty() || captions.back() != c) captions.push_back(c);
    const std::vector<std::u16string> expected = {u"おやすみ - 23:00", u"おやすみ - 23:00 - 中断中",
                                                  u"おやすみ - 23:00",
                                                  u"おやすみ - 23:00 - 中断中"};
    // Captions from start-up come first in the history, so just the last four are compared. The
    // size must be checked beforehand, or the start of that range would lie before the list.
    ASSERT_GE(captions.size(), expected.size());
    EXPECT_EQ(std::vector<std::u16string>(captions.end() - static_cast<long>(expected.size()),
                                          captions.end()),
              expected);
    EXPECT_EQ(r.frm.WindowState(), WinState::Normal);
}

// A Wayland desktop never tells of minimising; the restore that follows each
// start at once is all the program hears. The user learns why, once.
TEST(MainWindowWatch, WhereMinimisingIsNotReportedTheUserIsToldOnce) {
    Saved setup;
    setup.Mode = 1;
    setup.Notice = 0;
    SetUpRig r(setup);
    // The automatic start at 12:00:00 and the click at 12:10:00 are two watches in one run, which
    // is what lets "once" be counted.
    r.s.SetWindowStatesReported(false);
    r.s.At(u"12:00:01", Action::Restore(u"FrmMain"));
    r.s.At(u"12:10:00", Action::Click(u"FrmMain.CmdStart"));
    r.s.At(u"12:10:01", Action::Restore(u"FrmMain"));
    r.Run();
    int told = 0;
    for (const auto& box : r.s.MessageBoxes()) {
        // Other boxes are skipped by looking for the platform's name in the text.
        if (box.Text.find(u"Wayland") == std::u16string::npos) continue;
        ++told;
        EXPECT_EQ(box.Title, u"Yudetama Timer");
        EXPECT_EQ(box.Style, platform::vb::Exclamation);
        EXPECT_EQ(box.At.Clock, u"12:00:00") << "before the window goes";
    }
    EXPECT_EQ(told, 1);
    EXPECT_EQ(r.frm.Caption(), u"おやすみ - 23:00 - 中断中");
}

TEST(MainWindowWatch, NoModeWatchesNothingUntilRestored) {
    Saved setup;
    setup.Mode = 2;
    setup.SaveSet = 0;  // so the countdown mode is not carried over
    SetUpRig r(setup);
    r.s.At(u"18:00:00", Action::Restore(u"FrmMain"));
    r.Run();
    // The set-up asks for a countdown that is not to be kept, so the file has no True mode line
    // and no button comes up selected. The start still goes ahead, with an empty target.
    for (int16_t i = 0; i < 3; ++i) EXPECT_FALSE(r.frm.OptMode(i).Value());
    EXPECT_TRUE(r.frm.TargetTime.empty());
    EXPECT_TRUE(r.CaptionSeen(u"タイマー監視なし - "));
    // The restore adds no suspended mark here, since nothing was being watched.
    EXPECT_EQ(r.frm.Caption(), u"タイマー監視なし - ");
    EXPECT_EQ(r.s.WindowStates(u"FrmMain").back(), WinState::Normal);
    EXPECT_TRUE(r.s.ExitRequests().empty());
}

TEST(MainWindowWatch, TheNoticeComesInItsHour) {
    struct Case {
        int mode, hour, minute, countdown, lead;
        const char16_t* start;
        std::vector<std::u16string> notices;
        const char16_t* exitAt;
    };
    // The notice is due at the target less the lead: 23:00 less 5 gives 22:55, and 00:02 less 5
    // gives 23:57 the evening before. A start later in that same hour shows it at once, as at
    // 22:58. Once the hour has changed it is passed over: 11:02 plus 10 is 11:12, less 15 is
    // 10:57, so a start at 11:02 sees no notice.
    const Case cases[] = {
        {1, 23, 0, 5, 5, u"22:00:00", {u"22:55:00"}, u"23:00:00"},
        {1, 23, 0, 5, 5, u"22:58:00", {u"22:58:00"}, u"23:00:00"},
        {1, 23, 0, 5, 5, u"23:00:30", {}, u"23:00:30"},
        {1, 0, 2, 5, 5, u"23:00:00", {u"23:57:00"}, u"00:02:00"},
        {1, 23, 0, 5, 0, u"22:59:00", {u"23:00:00"}, u"23:00:00"},
        {2, 0, 0, 10, 15, u"10:58:00", {u"10:58:00"}, u"11:08:00"},
        {2, 0, 0, 10, 15, u"11:02:00", {}, u"11:12:00"},
        // With the notice a countdown powers off at the end of its count,
        // which reaches zero half a second before the target second.
        {2, 0, 0, 5, 5, u"10:00:50", {u"10:00:50"}, u"10:05:49"},
    };
    for (const Case& c : cases) {
        Saved setup;
        setup.Mode = c.mode;
        setup.SleepH = c.hour;
        setup.SleepM = c.minute;
        setup.CountDown = c.countdown;
        setup.Lead = c.lead;
        setup.Wave = 0;  // the notice plays its sound all the same
        SetUpRig r(setup, c.start);
        r.Run();

        const std::string where(c.start, c.start + 8);
        EXPECT_EQ(r.NoticesShown(), c.notices) << where;
        // One sound for each notice and none without one. It lacks the loop flag, so it plays
        // once, unlike the alarm of a wake-up.
        ASSERT_EQ(r.s.Sounds().size(), c.notices.size()) << where;
        if (!c.notices.empty()) {
            EXPECT_EQ(r.s.Sounds()[0].At.Clock, c.notices[0]) << where;
            EXPECT_EQ(r.s.Sounds()[0].Flags, platform::snd::Async) << where;
            EXPECT_EQ(r.s.Sounds()[0].Name, setup.WaveFile) << where;
        }
        ASSERT_EQ(r.s.ExitRequests().size(), 1u) << where;
        EXPECT_EQ(r.s.ExitRequests()[0].At.Clock, c.exitAt) << where;
    }
}

TEST(MainWindowWatch, RestoringDuringTheCountLeavesThePowerOffToFollow) {
    struct Case {
        int mode, countdown;
        const char16_t *start, *restore, *exitAt, *caption;
    };
    // For 10:05:50 the count ends within the target minute and the exit follows at 10:05:49. For
    // 23:00:00 it ends just before the minute, and the exit comes at 23:00:00.
    const Case cases[] = {
        // A sleep target on a whole minute: the count ends just before it.
        {1, 5, u"22:56:00", u"22:57:00", u"23:00:00", u"おやすみ - 23:00 - 中断中"},
        {2, 5, u"10:00:50", u"10:02:00", u"10:05:49", u"ｶｳﾝﾄﾀﾞｳﾝ - 10:05 - 中断中"},
        {2, 5, u"10:00:00", u"10:02:00", u"10:05:00", u"ｶｳﾝﾄﾀﾞｳﾝ - 10:05 - 中断中"},
    };
    for (const Case& c : cases) {
        Saved setup;
        setup.Mode = c.mode;
        setup.CountDown = c.countdown;
        SetUpRig r(setup, c.start);
        // An accepted exit would end the program; keeping it alive lets the caption and the window
        // state be read afterwards.
        r.s.SetExitEndsProgram(false);
        // Restoring before the countdown window is up would stop the watch. Here the window
        // already counts, so the caption is marked as suspended and the power-off still comes.
        r.s.At(c.restore, Action::Restore(u"FrmMain"));
        r.Run();
        const std::string where(c.start, c.start + 8);
        EXPECT_EQ(r.NoticesShown(), std::vector<std::u16string>{c.start}) << where;
        ASSERT_EQ(r.s.ExitRequests().size(), 1u) << where;
        EXPECT_EQ(r.s.ExitRequests()[0].At.Clock, c.exitAt) << where;
        EXPECT_EQ(r.frm.Caption(), c.caption) << where;
        EXPECT_EQ(r.frm.WindowState(), WinState::Normal) << where;
        // The last text drawn shows that the count ran to its end and did not stop at the restore.
        EXPECT_EQ(test::TextsDrawn(r.s, r.frm.TimeMsg().PicTime).back(), u"00:00:00") << where;
    }
}

TEST(MainWindowWatch, CancelInTheCountdownWindowStopsTheWatch) {
    Saved setup;
    setup.Mode = 2;
    SetUpRig r(setup, u"10:00:50");
    // Twenty seconds before the target of 10:05:50, so the first watch makes no exit request.
    r.s.At(u"10:05:30", Action::Click(u"FrmTimeMsg.CmdCancel"));
    // The cancel cleared the notice flag: the next watch shows it again.
    r.s.At(u"10:06:00", Action::Click(u"FrmMain.CmdStart"));
    r.Run();

    ASSERT_GE(r.s.MessageBoxes().size(), 1u);
    const auto& told = r.s.MessageBoxes()[0];
    EXPECT_EQ(told.Text, u"カウントダウンは中止されました。");
    EXPECT_EQ(told.Title, u"Yudetama Timer");
    EXPECT_EQ(told.Style, platform::vb::Information);
    EXPECT_EQ(told.At.Clock, u"10:05:30");
    EXPECT_TRUE(r.CaptionSeen(u"ｶｳﾝﾄﾀﾞｳﾝ - 10:05 - 中断中"));
    EXPECT_EQ(r.NoticesShown(), (std::vector<std::u16string>{u"10:00:50", u"10:06:00"}));
    ASSERT_EQ(r.s.ExitRequests().size(), 1u);
    // The second watch counts anew from its own start: 10:06:00 plus 5 minutes. The single request
    // in the list belongs to it.
    EXPECT_EQ(r.s.ExitRequests()[0].At.Clock, u"10:11:00");
}

TEST(MainWindowWatch, TheNoticeShowsOnceUntilACancelIsHandled) {
    Saved setup;
    setup.Mode = 1;
    SetUpRig r(setup, u"22:54:00");
    // Refusing the exit keeps the program running after the first target, with its countdown
    // window still open and the notice flag still set.
    r.s.SetExitAccepted(false);
    // The first watch counts down and fails to power off; the user restores.
    r.s.At(u"23:05:00", Action::Restore(u"FrmMain"));
    // A new watch for 23:40 shows no notice, as the flag stays set.
    r.s.At(u"23:06:00", Action::ScrollTo(u"FrmMain.VscM(1)", 40));
    // The hour stays at 23, so the target becomes 23:40. Its notice would be due at 23:35, within
    // this watch, and stays away just because of the flag.
    r.s.At(u"23:06:01", Action::Click(u"FrmMain.CmdStart"));
    r.s.At(u"23:45:00", Action::Restore(u"FrmMain"));
    // "やめる" in the window left open cancels the next watch on its first pass.
    r.s.At(u"23:46:00", Action::Click(u"FrmTimeMsg.CmdCancel"));
    r.s.At(u"23:47:00", Action::Click(u"FrmMain.CmdStart"));
    r.Run();

    EXPECT_EQ(r.NoticesShown(), (std::vector<std::u16string>{u"22:55:00"}));
    EXPECT_EQ(r.s.Sounds().size(), 1u);
    ASSERT_FALSE(r.s.ExitRequests().empty());
    EXPECT_EQ(r.s.ExitRequests().front().At.Clock, u"23:00:00");
    EXPECT_EQ(r.s.ExitRequests().back().At.Clock, u"23:40:59");
    const auto& last = r.s.MessageBoxes().back();
    EXPECT_EQ(last.Text, u"カウントダウンは中止されました。");
    EXPECT_EQ(last.At.Clock, u"23:47:00");
    // Handling the cancel clears both flags, which leaves the next watch free to show its notice.
    EXPECT_FALSE(r.frm.NoticeShownFlag);
    EXPECT_FALSE(r.frm.ShutDownCancelFlag);
    EXPECT_EQ(r.frm.Caption(), u"おやすみ - 23:40 - 中断中");
}

// ---------------------------------------------------------------------------
// The watch across the computer's sleep and clock changes
// ---------------------------------------------------------------------------

constexpr char16_t kMissedText[] =
    u"ＰＣがスリープしている間か時計が変更されたときに、設定時刻が過ぎてしまいました。"
    u"電源は落とさずに、監視を中断します。";

// How time jumps: the computer sleeps and resumes, or someone sets the clock.
enum class Gap { Sleep, ClockSet };

// Packs the jump as an action for the session to run later. The session is captured by reference
// and must outlive the booking; kind and length are copied. Negative lengths make sense for a set
// clock alone.
Action Jump(platform::headless::Session& s, Gap gap, double seconds) {
    return Action::Call([&s, gap, seconds] {
        if (gap == Gap::Sleep) {
            s.SleepAndResume(seconds);
        } else {
            s.JumpClock(seconds);
        }
    });
}

TEST(MainWindowGap, ASleepOrClockChangePastThePowerOffEndsTheWatchInstead) {
    struct Case {
        int mode, countdown, notice;
        const char16_t *start, *jumpAt;
        double seconds;
        bool windowUp;  // the countdown window counted when the gap came
        const char16_t* caption;
    };
    // The jumps by number: 22:30 plus an hour is 23:30, and 22:57 plus ten minutes is 23:07, both
    // past 23:00. The countdown from 10:00:30 aims at 10:10:30: 170 seconds after 10:08:00 is
    // 10:10:50, still in the minute but past the count's end, and 200 seconds is 10:11:20. The
    // last jump lands on 22:40 the next day, before 23:00 by the clock, so comparing times of day
    // alone would miss it.
    const Case cases[] = {
        {1, 5, 0, u"22:00:00", u"22:30:00", 3600, false, u"おやすみ - 23:00 - 中断中"},
        {1, 5, 1, u"22:00:00", u"22:30:00", 3600, false, u"おやすみ - 23:00 - 中断中"},
        {1, 5, 1, u"22:00:00", u"22:57:00", 600, true, u"おやすみ - 23:00 - 中断中"},
        // A countdown window's end passed, though the clock is still in the
        // target minute.
        {2, 10, 1, u"10:00:30", u"10:08:00", 170, true, u"ｶｳﾝﾄﾀﾞｳﾝ - 10:10 - 中断中"},
        {2, 10, 0, u"10:00:30", u"10:08:00", 200, false, u"ｶｳﾝﾄﾀﾞｳﾝ - 10:10 - 中断中"},
        // Longer than a day: the next day's target minute was missed too.
        {1, 5, 0, u"22:00:00", u"22:30:00", 86400 + 600, false, u"おやすみ - 23:00 - 中断中"},
    };
    for (const Case& c : cases) {
        for (Gap gap : {Gap::Sleep, Gap::ClockSet}) {
            Saved setup;
            setup.Mode = c.mode;
            setup.CountDown = c.countdown;
            setup.Notice = c.notice;
            SetUpRig r(setup, c.start);
            r.s.At(c.jumpAt, Jump(r.s, gap, c.seconds));
            r.Run();
            const std::string where =
                std::string(c.jumpAt, c.jumpAt + 8) + (gap == Gap::Sleep ? " sleep" : " clock set");
            // Powering off at a moment the user did not choose could cost unsaved work, so a
            // missed target leads to a message and a stopped watch, and the program stays open.
            EXPECT_TRUE(r.s.ExitRequests().empty()) << where;
            EXPECT_FALSE(r.s.Ended()) << where;
            EXPECT_EQ(r.frm.WindowState(), WinState::Normal) << where;
            EXPECT_EQ(r.frm.Caption(), c.caption) << where;
            EXPECT_EQ(r.NoticesShown().size(), c.windowUp ? 1u : 0u) << where;
            // The countdown window must go too where it was open, as its count has lost its
            // target.
            EXPECT_FALSE(r.frm.TimeMsg().Loaded()) << where;
            ASSERT_EQ(r.s.MessageBoxes().size(), 1u) << where;
            const auto& told = r.s.MessageBoxes()[0];
            EXPECT_EQ(told.Text, kMissedText) << where;
            EXPECT_EQ(told.Title, u"Yudetama Timer") << where;
            EXPECT_EQ(told.Style, platform::vb::Information) << where;
            // Told at once, on the restored window, no longer kept awake.
            EXPECT_EQ(told.At.Elapsed, r.s.WindowEvents().back().At.Elapsed) << where;
            EXPECT_FALSE(r.s.KeptAwake()) << where;
            // Cleared even where the notice had been shown, so that a later watch can show its
            // own.
            EXPECT_FALSE(r.frm.NoticeShownFlag) << where;
        }
    }
}

TEST(MainWindowGap, AMissedWakeUpRingsAtOnceAndAsksAsUsual) {
    for (Gap gap : {Gap::Sleep, Gap::ClockSet}) {
        Saved setup;
        setup.WakeH = 7;
        SetUpRig r(setup, u"06:00:00");
        // Half past six plus three hours is 09:30, well past the wake-up at 07:00. Unlike a missed
        // power-off, a missed wake-up is still carried out, late but at once.
        r.s.At(u"06:30:00", Jump(r.s, gap, 3 * 3600));
        // With Yes the usual path continues to the exit request, at the same clock time as the
        // late greeting.
        r.s.OnMessageBox(u"終了確認", platform::vb::Yes);
        r.Run();
        EXPECT_EQ(r.BoxTitles(), (std::vector<std::u16string>{u"お目覚めタイマー", u"終了確認"}));
        EXPECT_EQ(r.s.MessageBoxes()[0].At.Clock, u"09:30:00");
        ASSERT_EQ(r.s.Sounds().size(), 2u);
        EXPECT_EQ(r.s.Sounds()[0].Flags,
                  platform::snd::Async | platform::snd::NoDefault | platform::snd::Loop);
        ASSERT_EQ(r.s.ExitRequests().size(), 1u);
        EXPECT_EQ(r.s.ExitRequests()[0].At.Clock, u"09:30:00");
    }
}

TEST(MainWindowGap, AGapThatDoesNotPassTheTargetChangesNothing) {
    struct Case {
        int mode, notice;
        const char16_t* start;
        const char16_t* jumpAt;
        double seconds;
        std::vector<std::u16string> notices;
        const char16_t* exitAt;
    };
    // After each jump the target is still ahead or its minute is just running: 22:10 plus 3030
    // seconds is 23:00:30, inside the target minute. 22:50 plus 480 is 22:58, past the notice time
    // of 22:55, so the window opens there. Setting 22:50 back an hour gives 21:50, and the watch
    // simply waits longer.
    const Case cases[] = {
        {1, 0, u"22:00:00", u"22:10:00", 1800, {}, u"23:00:00"},
        // Into the target minute: the power-off comes as the minute is seen.
        {1, 0, u"22:00:00", u"22:10:00", 3000 + 30, {}, u"23:00:30"},
        // Past the notice time: the window opens at once with less left.
        {1, 1, u"22:00:00", u"22:50:00", 480, {u"22:58:00"}, u"23:00:00"},
        // While the window counts: it counts on from the new clock.
        {1, 1, u"22:00:00", u"22:56:00", 120, {u"22:55:00"}, u"23:00:00"},
        // Set back: the target comes again on the clock.
        {1, 0, u"22:00:00", u"22:50:00", -3600, {}, u"23:00:00"},
        {1, 1, u"22:00:00", u"22:57:00", -3600, {u"22:55:00"}, u"23:00:00"},
        {2, 0, u"10:00:30", u"10:03:00", -600, {}, u"10:05:00"},
    };
    for (const Case& c : cases) {
        for (Gap gap : {Gap::Sleep, Gap::ClockSet}) {
            // A sleeping computer does not wake up earlier than it fell asleep, so backward jumps
            // are tried with the set clock alone.
            if (gap == Gap::Sleep && c.seconds < 0) continue;
            Saved setup;
            setup.Mode = c.mode;
            setup.Notice = c.notice;
            SetUpRig r(setup, c.start);
            r.s.At(c.jumpAt, Jump(r.s, gap, c.seconds));
            r.Run();
            const std::string where = std::string(c.jumpAt, c.jumpAt + 8) + " " +
                                      std::to_string(c.seconds) +
                                      (gap == Gap::Sleep ? " sleep" : " clock set");
            EXPECT_EQ(r.NoticesShown(), c.notices) << where;
            EXPECT_TRUE(r.s.MessageBoxes().empty()) << where;
            ASSERT_EQ(r.s.ExitRequests().size(), 1u) << where;
            EXPECT_EQ(r.s.ExitRequests()[0].At.Clock, c.exitAt) << where;
            // Picks the cases where the window was already counting when the clock moved.
            if (c.notices.size() == 1 && c.notices[0] == u"22:55:00") {
                const auto shown = test::TextsDrawn(r.s, r.frm.TimeMsg().PicTime);
                EXPECT_EQ(shown.back(), u"00:00:00") << where;
                // Each second of the new clock shows once, up to the end.
                const std::u16string after = c.seconds > 0 ? u"00:01:59" : u"01:03:00";
                EXPECT_NE(std::find(shown.begin(), shown.end(), after), shown.end()) << where;
            }
        }
    }
}

TEST(MainWindowGap, TheComputerIsKeptAwakeWhileSomethingIsTimed) {
    // Each state: when the request is taken and released.
    using Times = std::vector<std::pair<std::string, std::u16string>>;
    // Picks the keep-awake requests and their releases out of the list, which also holds wake
    // timer entries.
    const auto requests = [](const Rig& r) {
        Times out;
        for (const auto& p : r.s.PowerRequests())
            if (p.What == "awake" || p.What == "idle") out.emplace_back(p.What, p.At.Clock);
        return out;
    };
    {
        SCOPED_TRACE("watching, restored");
        Saved setup;
        setup.Mode = 1;
        SetUpRig r(setup, u"22:00:00");
        r.s.At(u"22:30:00", Action::Restore(u"FrmMain"));
        r.Run();
        EXPECT_EQ(requests(r), (Times{{"awake", u"22:00:00"}, {"idle", u"22:30:00"}}));
    }
    {
        SCOPED_TRACE("the countdown window, cancelled");
        Saved setup;
        setup.Mode = 1;
        SetUpRig r(setup, u"22:54:00");
        r.s.At(u"22:57:00", Action::Click(u"FrmTimeMsg.CmdCancel"));
        r.Run();
        EXPECT_EQ(requests(r), (Times{{"awake", u"22:54:00"}, {"idle", u"22:57:00"}}));
        EXPECT_EQ(r.s.MessageBoxes().at(0).At.Clock, u"22:57:00");
    }
    {
        SCOPED_TRACE("the countdown window, restored while it counts, to the power-off");
        Saved setup;
        setup.Mode = 1;
        SetUpRig r(setup, u"22:54:00");
        // The exit is accepted but leaves the program running, so the release at 23:00:00 comes
        // from the power-off and not from the program's end.
        r.s.SetExitEndsProgram(false);
        // Restoring during the count does not release the request: the power-off is still to come
        // and the computer must stay awake for it.
        r.s.At(u"22:56:00", Action::Restore(u"FrmMain"));
        r.Run();
        EXPECT_EQ(requests(r), (Times{{"awake", u"22:54:00"}, {"idle", u"23:00:00"}}));
    }
    {
        SCOPED_TRACE("closing the frame while watching");
        Saved setup;
        setup.Mode = 1;
        SetUpRig r(setup, u"22:00:00");
        r.s.At(u"22:10:00", Action::Close(u"FrmMain"));
        r.Run();
        EXPECT_TRUE(r.s.Ended());
        EXPECT_EQ(requests(r), (Times{{"awake", u"22:00:00"}, {"idle", u"22:10:00"}}));
    }
    {
        SCOPED_TRACE("a noodle run, completed and cancelled");
        Saved setup;
        // No watch runs here, so the requests come from the noodle timer alone.
        setup.Start = 0;
        SetUpRig r(setup, u"12:00:00");
        r.s.At(u"12:00:01", Action::Click(u"FrmMain.CmdOmake"));  // the panel shows
        r.s.At(u"12:00:01", Action::Click(u"FrmMain.CmdGo"));
        // The first run took three minutes, 12:00:01 to 12:03:01, and ended by itself. This click
        // starts another, and the click at 12:11:00 cancels it, which must release the request as
        // well.
        r.s.At(u"12:10:00", Action::Click(u"FrmMain.CmdGo"));
        r.s.At(u"12:11:00", Action::Click(u"FrmMain.CmdGo"));
        r.Run();
        EXPECT_EQ(requests(r), (Times{{"awake", u"12:00:01"},
                                      {"idle", u"12:03:01"},
                                      {"awake", u"12:10:00"},
                                      {"idle", u"12:11:00"}}));
    }
    {
        SCOPED_TRACE("a watch with no mode keeps nothing awake");
        Saved setup;
        // With no mode there is no moment to stay awake for, even though the watch itself is
        // running.
        setup.Mode = -1;
        SetUpRig r(setup);
        r.s.At(u"13:00:00", Action::Restore(u"FrmMain"));
        r.Run();
        EXPECT_TRUE(requests(r).empty());
    }
}

TEST(MainWindowGap, AWakeUpWatchSetsAWakeTimerForItsTarget) {
    Saved setup;
    setup.WakeH = 7;
    SetUpRig r(setup, u"22:00:00");
    // Moves the clock half an hour on, to 23:30. The target stays ahead, so nothing rings, but the
    // wake timer has to be set anew for the changed clock.
    r.s.At(u"23:00:00", Jump(r.s, Gap::ClockSet, 1800));
    r.s.At(u"23:10:00", Action::Restore(u"FrmMain"));
    r.Run();
    std::vector<std::string> what;
    for (const auto& p : r.s.PowerRequests())
        if (p.What != "awake" && p.What != "idle") what.push_back(p.What);
    // Set again after the clock moved; cancelled on the restore.
    EXPECT_EQ(what, (std::vector<std::string>{"wake", "wake", "no wake"}));
    // The keep-awake request comes first in the list, which puts the first wake timer at index 1.
    // Its due time is the next morning, as 07:00 had passed when the watch began at 22:00.
    const auto& first = r.s.PowerRequests().at(1);
    EXPECT_EQ(first.Due.Date, kNextDay);
    EXPECT_EQ(first.Due.Clock, u"07:00:00");
    EXPECT_FALSE(r.s.WakeTimerDue());

    // Counterpart: a sleep watch sets no wake timer, so a sleeping computer is not woken up just
    // to be powered off.
    Saved sleep;
    sleep.Mode = 1;
    SetUpRig other(sleep, u"22:00:00");
    other.s.At(u"22:10:00", Action::Restore(u"FrmMain"));
    other.Run();
    for (const auto& p : other.s.PowerRequests()) EXPECT_NE(p.What, "wake");
}

// ---------------------------------------------------------------------------
// Mode and time entry
// ---------------------------------------------------------------------------

TEST(MainWindowEntry, AModeEnablesOnlyItsOwnRow) {
    Rig r;
    r.Run();
    const FrmMain& frm = r.frm;
    // Wake-up is selected at the start, so it comes last; in this order each click really changes
    // the mode.
    for (int16_t mode : {1, 2, 0}) {
        r.Perform(Action::Click(u"FrmMain.OptMode(" + Num(mode) + u")"));
        for (int16_t i : {0, 1}) {
            const bool on = i == mode;
            EXPECT_EQ(frm.LblTimeH(i).Enabled(), on);
            EXPECT_EQ(frm.LblTimeM(i).Enabled(), on);
            EXPECT_EQ(frm.VscH(i).Enabled(), on);
            EXPECT_EQ(frm.VscM(i).Enabled(), on);
            EXPECT_EQ(frm.LblTimeH(i).BackColor(), on ? WindowBackground : ButtonFace);
            EXPECT_EQ(frm.LblTimeM(i).BackColor(), on ? WindowBackground : ButtonFace);
        }
        const bool countdown = mode == 2;
        EXPECT_EQ(frm.LblTimeM(4).Enabled(), countdown);
        EXPECT_EQ(frm.LblTimeM(4).BackColor(), countdown ? WindowBackground : ButtonFace);
        EXPECT_EQ(frm.VscM(4).Enabled(), countdown);
        EXPECT_EQ(frm.ChkSaveSet.Enabled(), countdown);
        // The lead time of the notice belongs to no single mode, so its row stays enabled
        // throughout.
        EXPECT_TRUE(frm.VscM(3).Enabled());
        EXPECT_TRUE(frm.LblTimeM(3).Enabled());
        // Unticked while the box is enabled, which it is in countdown mode alone. The next round
        // then locks it, and the check after the loop sees what remained.
        if (countdown) r.Perform(Action::Click(u"FrmMain.ChkSaveSet"));
    }
    // Locked again, the box keeps the tick taken off it.
    EXPECT_EQ(frm.ChkSaveSet.Value(), 0);
}

TEST(MainWindowEntry, ScrollBarsShowTheirValueInTheLabels) {
    Rig r;
    r.Run();
    const FrmMain& frm = r.frm;
    r.Perform(Action::ScrollLine(u"FrmMain.VscH(0)", +1));  // at 23 already
    EXPECT_EQ(frm.LblTimeH(0).Caption(), u"23");
    r.Perform(Action::ScrollLine(u"FrmMain.VscH(0)", -1));
    EXPECT_EQ(frm.LblTimeH(0).Caption(), u"22");
    r.Perform(Action::ScrollTo(u"FrmMain.VscH(0)", 5));
    EXPECT_EQ(frm.LblTimeH(0).Caption(), u"5");
    r.Perform(Action::ScrollTo(u"FrmMain.VscM(0)", 7));
    EXPECT_EQ(frm.LblTimeM(0).Caption(), u"7");
    r.Perform(Action::ScrollLine(u"FrmMain.VscM(3)", -1));
    EXPECT_EQ(frm.LblTimeM(3).Caption(), u"4");
    r.Perform(Action::Click(u"FrmMain.OptMode(2)"));
    r.Perform(Action::ScrollTo(u"FrmMain.VscM(4)", 1));
    // One is the lowest countdown: a further step down leaves the bar and its label at 1.
    r.Perform(Action::ScrollLine(u"FrmMain.VscM(4)", -1));
    EXPECT_EQ(frm.LblTimeM(4).Caption(), u"1");
    // The watch writes the hour with two digits.
    r.Perform(Action::Click(u"FrmMain.OptMode(0)"));
    // Booked before the start, because the click on CmdStart runs the watch inside itself and
    // needs something to end it.
    r.s.After(1, Action::Restore(u"FrmMain"));
    r.Perform(Action::Click(u"FrmMain.CmdStart"));
    EXPECT_EQ(frm.TargetTime, u"05:07:00");
    EXPECT_TRUE(r.CaptionSeen(u"お目覚め - 05:07"));
}

// ---------------------------------------------------------------------------
// Sound options
// ---------------------------------------------------------------------------

TEST(MainWindowSound, TheChosenSoundMustBeAWaveFile) {
    Rig r;
    r.Run();
    struct Case {
        std::u16string chosen;
        std::u16string tag, caption;
    };
    // The cases run in turn on the same window, so a refused choice must leave the result of the
    // one before. The ending has to be .wav in any letter case: .wave, no ending and .wav.txt are
    // refused, and an empty choice counts as a cancel.
    const Case cases[] = {
        {u"C:\\x\\ALARM.wav", u"C:\\x\\ALARM.wav", u"C:\\x\\ALARM.wav"},
        {u"C:\\x\\alarm.WaV", u"C:\\x\\alarm.WaV", u"C:\\x\\alarm.WaV"},
        {u"C:\\x\\alarm.wave", u"C:\\x\\alarm.WaV", u"C:\\x\\alarm.WaV"},
        {u"C:\\x\\alarm", u"C:\\x\\alarm.WaV", u"C:\\x\\alarm.WaV"},
        {u"C:\\x\\alarm.wav.txt", u"C:\\x\\alarm.WaV", u"C:\\x\\alarm.WaV"},
        {u"", u"C:\\x\\alarm.WaV", u"C:\\x\\alarm.WaV"},
        {u"C:\\Program Files\\Sounds\\Wake me up.wav", u"C:\\Program Files\\Sounds\\Wake me up.wav",
         u"C:\\Program... me up.wav"},
        // Longer than the dialog's path buffer: refused like a cancel.
        {u"C:\\" + std::u16string(300, u'a') + u".wav",
         u"C:\\Program Files\\Sounds\\Wake me up.wav", u"C:\\Program... me up.wav"},
    };
    for (const Case& c : cases) {
        r.s.OnFileDialog(c.chosen);
        r.Perform(Action::Click(u"FrmMain.CmdWave"));
        EXPECT_EQ(r.frm.LblWave.Tag(), c.tag);
        EXPECT_EQ(r.frm.LblWave.Caption(), c.caption);
    }
    // A refused choice opens the dialog just once, without asking again, so there are as many
    // dialogs as cases.
    ASSERT_EQ(r.s.FileDialogs().size(), std::size(cases));
    // The filter is compared with a sized view below, since a text taken from a plain pointer
    // would end at its first NUL and leave most of the filter unchecked.
    const auto& request = r.s.FileDialogs()[0].Request;
    using namespace std::string_view_literals;
    // Every piece of the filter ends with a NUL, the last pattern too.
    EXPECT_EQ(request.Filter, u"ｻｳﾝﾄﾞﾌｧｲﾙ (*.wav)\0*.wav\0すべてのﾌｧｲﾙ (*.*)\0*.*\0"sv);
    EXPECT_EQ(request.FilterIndex, 1);
    EXPECT_EQ(request.InitialDir, r.folder.Path());
    EXPECT_EQ(r.s.FileDialogs()[0].OwnerName, u"FrmMain");
}

TEST(MainWindowSound, TheSoundBoxLocksOnlyTheChooser) {
    Rig r;
    r.Run();
    const FrmMain& frm = r.frm;
    r.Perform(Action::Click(u"FrmMain.ChkWave"));
    EXPECT_EQ(frm.ChkWave.Value(), 0);
    EXPECT_EQ(frm.LblWave.BackColor(), ButtonFace);
    EXPECT_FALSE(frm.CmdWave.Enabled());
    EXPECT_TRUE(frm.CmdTest.Enabled());
    // The session refuses a click on the disabled button, so its own Perform is used here and must
    // return false.
    EXPECT_FALSE(r.s.Perform(Action::Click(u"FrmMain.CmdWave")));
    // The test plays whatever the box says, without the system's sound.
    r.Perform(Action::Click(u"FrmMain.CmdTest"));
    ASSERT_EQ(r.s.Sounds().size(), 1u);
    EXPECT_EQ(r.s.Sounds()[0].Name, frm.LblWave.Tag());
    // Played once, without the loop flag that the wake-up adds.
    EXPECT_EQ(r.s.Sounds()[0].Flags, platform::snd::Async | platform::snd::NoDefault);
    r.Perform(Action::Click(u"FrmMain.ChkWave"));
    EXPECT_EQ(frm.LblWave.BackColor(), WindowBackground);
    EXPECT_TRUE(frm.CmdWave.Enabled());
}

// ---------------------------------------------------------------------------
// Windows functions
// ---------------------------------------------------------------------------

TEST(MainWindowWindows, TheRowUnlocksWithItsBox) {
    Rig r;
    r.Run();
    const FrmMain& frm = r.frm;
    EXPECT_FALSE(r.s.Perform(Action::Click(u"FrmMain.CmdExitWin")));
    r.Perform(Action::Click(u"FrmMain.ChkWin"));
    EXPECT_TRUE(frm.CmbMenu.Enabled());
    EXPECT_EQ(frm.CmbMenu.BackColor(), WindowBackground);
    EXPECT_TRUE(frm.CmdExitWin.Enabled());
    // Chosen while the row is open, to see that locking it again keeps the selection and does not
    // run the entry.
    r.Perform(Action::SelectItem(u"FrmMain.CmbMenu", 2));
    r.Perform(Action::Click(u"FrmMain.ChkWin"));
    EXPECT_FALSE(frm.CmbMenu.Enabled());
    EXPECT_EQ(frm.CmbMenu.BackColor(), ButtonFace);
    EXPECT_FALSE(frm.CmdExitWin.Enabled());
    EXPECT_EQ(frm.CmbMenu.ListIndex(), 2);
    EXPECT_TRUE(r.s.ExitRequests().empty());
}

TEST(MainWindowWindows, RunningAnEntryRequestsItsExitWritesAndEnds) {
    struct Case {
        int32_t index, flags;
        bool accepted;
    };
    // List positions and exit flags do not run in step: entry 0 asks for flag 1 and entry 1 for
    // flag 0. The last case has its exit refused, which adds one box but still writes the file and
    // ends the program.
    const Case cases[] = {{0, 1, true}, {1, 0, true}, {2, 2, true}, {1, 0, false}};
    for (const Case& c : cases) {
        Rig r;
        r.s.SetExitAccepted(c.accepted);
        // The order matters: the list and the button are locked until this box is ticked.
        r.s.After(1, Action::Click(u"FrmMain.ChkWin"));
        r.s.After(2, Action::SelectItem(u"FrmMain.CmbMenu", c.index));
        r.s.After(3, Action::Click(u"FrmMain.CmdExitWin"));
        r.Run();
        EXPECT_TRUE(r.s.Ended());
        ASSERT_EQ(r.s.ExitRequests().size(), 1u);
        EXPECT_EQ(r.s.ExitRequests()[0].Flags, c.flags);
        EXPECT_EQ(r.s.MessageBoxes().size(), c.accepted ? 0u : 1u);
        EXPECT_TRUE(r.folder.Exists(kIni)) << "entry " << c.index;
    }
}

// An error that no handler caught, whether raised at the top of the event
// loop or nested in a watch: the program ends with an error box that says
// what it was, with status 1, and leaves the settings file as it was.
TEST(MainWindowFailure, AnEscapedErrorIsToldAndEndsTheProgramWithoutSaving) {
    struct Case {
        // What tells the cases apart: where the error is raised, how it is thrown and which part
        // of the box text must show it.
        const char* what;
        bool inWatch;
        std::function<void()> raise;
        std::u16string told;
    };
    const Case cases[] = {
        {"a library error while idle", false, [] { throw std::runtime_error("disk on fire"); },
         u"disk on fire"},
        {"a module error inside the watch", true,
         [] { throw gentoolcmd::Error(gentoolcmd::ErrorKind::Overflow); },
         u"実行時エラー '6':\r\nOverflow"},
        {"no memory", false, [] { throw std::bad_alloc(); }, u"メモリが不足しています。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig r;
        Saved saved;
        // Keeps the window idle after start-up; the watch case starts its own at 12:00:20.
        saved.Start = 0;
        r.WriteSettings(saved.Text());
        // An unsaved change, so that a save on the way out would be visible in the file.
        r.s.At(u"12:00:10", Action::TypeText(u"FrmMain.TxtUser", u"changed"));
        if (c.inWatch) r.s.At(u"12:00:20", Action::Click(u"FrmMain.CmdStart"));
        // Starting a watch saves the changed name, so the text from before the run can serve as a
        // yardstick in the idle cases alone. The watch case compares with the file as it stood at
        // the failure.
        const std::string before = c.inWatch ? "" : r.folder.ReadBytes(kIni);
        std::string atFailure;
        // Reads the file immediately before throwing. The locals are captured by reference, which
        // holds because RunTimer finishes within this round of the loop.
        r.s.At(u"12:00:30", Action::Call([&] {
                   atFailure = r.folder.ReadBytes(kIni);
                   c.raise();
               }));
        r.s.At(u"12:00:40", Action::Click(u"FrmMain.CmdEnd"));  // never comes
        // Goes through the program's outer function instead of Run, since that is what turns an
        // escaped error into a box and a status.
        EXPECT_EQ(RunTimer(r.frm), 1);
        EXPECT_TRUE(r.s.Ended());
        // The window is unloaded as well, even when the error came from inside a running watch.
        EXPECT_FALSE(r.frm.Loaded());
        ASSERT_FALSE(r.s.MessageBoxes().empty());
        const auto& box = r.s.MessageBoxes().back();
        EXPECT_EQ(box.At.Clock, u"12:00:30");
        EXPECT_EQ(box.Style, platform::vb::Critical);
        EXPECT_EQ(box.Title, u"Yudetama Timer");
        // Just the part that names the error is looked for, so the wording around it may differ.
        EXPECT_NE(box.Text.find(c.told), std::u16string::npos);
        EXPECT_EQ(r.folder.ReadBytes(kIni), atFailure);
        if (!c.inWatch) {
            EXPECT_EQ(atFailure, before);
        }
    }
}

TEST(MainWindowFailure, TheNormalEndGivesStatusZero) {
    // Counterpart to the failures: an ordinary quit through the same outer function gives 0 and
    // does write the file.
    Rig r;
    r.s.At(u"12:01:00", Action::Click(u"FrmMain.CmdEnd"));
    EXPECT_EQ(RunTimer(r.frm), 0);
    EXPECT_TRUE(r.folder.Exists(kIni));
}

}  // namespace
}  // namespace timer
