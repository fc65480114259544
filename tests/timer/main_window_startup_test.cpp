// The main window through the headless backend: start-up and the settings
// file, and quitting.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "gentoolcmd/gentoolcmd.h"
#include "platform/pump.h"
#include "timer/main_window_rig.h"
#include "timer/settings_file/settings_file.h"

namespace timer::main_window_test {
namespace {

// Covers the settings file over whole runs: what start-up makes of a missing, odd or unreadable
// one, and what the ways of quitting write back. A test prepares the folder and queues its inputs
// first, then calls Run, which reads the file and plays the inputs out, and finally looks at
// controls, message boxes and file bytes. Start decides whether a watch begins by itself, so tests
// that examine the idle window set it to 0 or have no file.
TEST(MainWindowStartUp, FirstStartShowsTheDefaultsAndStartsNoWatch) {
    Rig r;
    r.Run();
    const FrmMain& frm = r.frm;
    EXPECT_FALSE(r.s.Ended());
    EXPECT_TRUE(frm.Visible());
    EXPECT_EQ(frm.WindowState(), WinState::Normal);
    EXPECT_EQ(frm.Caption(), u"Yudetama Timer  - Version 1.20");
    EXPECT_EQ(frm.Tag(), u"1.20");
    // Sizes are in twips, 15 to a pixel here. The screen is 768 * 15 = 11520 high, which puts the
    // top edge at (11520 - 6255) / 2 = 2632.5.
    EXPECT_EQ(frm.Height(), 6255);
    // Centred on the 1024 x 768 pixel screen at its compact height.
    EXPECT_DOUBLE_EQ(frm.Top(), (768 * 15 - 6255) / 2.0);
    EXPECT_DOUBLE_EQ(frm.Left(), (1024 * 15 - frm.Width()) / 2.0);
    EXPECT_EQ(frm.CmbMenu.Text(), u"Windows終了");
    EXPECT_FALSE(frm.CmbMenu.Enabled());
    EXPECT_FALSE(frm.CmdExitWin.Enabled());
    EXPECT_TRUE(frm.OptMode(0).Value());
    // The box for starting by itself is ticked, yet without a settings file no watch begins, as
    // the empty target below shows.
    EXPECT_EQ(frm.ChkStart.Value(), 1);
    EXPECT_TRUE(frm.TargetTime.empty());
    EXPECT_FALSE(frm.LblWave.Tag().empty());
    EXPECT_TRUE(r.s.MessageBoxes().empty());
    // Starting alone writes nothing. The file first appears with a start of the watch or a quit
    // command.
    EXPECT_TRUE(r.folder.Names().empty());
}

TEST(MainWindowStartUp, FirstStartTakesTheDefaultSoundFromTheProgramsDrive) {
    Rig r;
    // Replaces the temporary folder set by the rig. Its drive letter D: is what ends up in front
    // of the default sound path.
    r.s.SetProgramFolder(u"D:\\Tools");
    r.Run();
    EXPECT_EQ(r.frm.LblWave.Tag(), u"D:\\Program Files\\Icq\\Sounds\\Message.Wav");
    EXPECT_EQ(r.frm.LblWave.Caption(), u"D:\\Program...essage.Wav");
}

TEST(MainWindowStartUp, FirstStartTakesThePlatformsOwnAlarmWhereTheDefaultIsMissing) {
    Rig r;
    r.s.SetProgramFolder(u"D:\\Tools");
    // Must be set before Run, since the default sound is picked during start-up.
    r.s.SetOwnAlarmSound(u"/opt/yudetama-timer/sounds/yudetama-alarm.wav");
    r.Run();
    EXPECT_EQ(r.frm.LblWave.Tag(), u"/opt/yudetama-timer/sounds/yudetama-alarm.wav");
    EXPECT_EQ(r.frm.LblWave.Caption(),
              gentoolcmd::FormatPathName(24, u"/opt/yudetama-timer/sounds/yudetama-alarm.wav"));
}

TEST(MainWindowStartUp, ASecondInstanceEndsAtOnceWithoutAMessage) {
    // These settings would start a watch at once, so the hidden window and the unchanged file show
    // that the program ended before acting on them.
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
    // Keys are matched without regard to case and a value begins at the eleventh character. When a
    // key comes twice the later line wins, so TimeM(0) ends as 20, and unknown, short and empty
    // lines are passed over. The last line has no line end and is still read.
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
    // Quitting by the button saves, which gives the second half of the test a file to compare.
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
    EXPECT_EQ(frm.ChkCountDown.Value(), 0);
    EXPECT_EQ(frm.LblTimeM(3).Caption(), u"12");
    EXPECT_EQ(frm.LblTimeM(4).Caption(), u"45");
    EXPECT_EQ(frm.ChkSaveSet.Value(), 0);
    EXPECT_EQ(r.s.WindowStates(u"FrmMain").back(), WinState::Normal);
    EXPECT_TRUE(r.s.MessageBoxes().empty());

    ASSERT_TRUE(r.s.Ended());
    // The saved file is in the writer's own spelling and order: the unknown lines are gone, the
    // doubled key appears once and the hour without a readable value is stored as 0.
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
    // Mode 0 is selected before the file is read, so the fourth row has to switch it off to end
    // with none. In the last row line two selects mode 1, line three clears it and the countdown
    // line then selects mode 2.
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
        // Start at 0 keeps the watch from beginning, so the window stays as the mode lines left
        // it.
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
    // The numbers lie just outside what the controls take: hours end at 23, minutes at 59, and the
    // countdown begins at 1. "Yes" is not a truth value in this file, and a bad line is skipped
    // alone without spoiling the others.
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
    // The 0 comes from the first Start line, as the default is 1. The later value 3 was skipped
    // and did not reset the box.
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
    // A folder under the settings file's name exists but cannot be read as a file, which sets this
    // case apart from a first start without one.
    std::filesystem::create_directory(r.folder.File(kIni));
    r.Run();
    EXPECT_FALSE(r.s.Ended());
    ASSERT_EQ(r.s.MessageBoxes().size(), 1u);
    EXPECT_EQ(r.s.MessageBoxes()[0].Title, u"Yudetama Timer");
    EXPECT_EQ(r.frm.WindowState(), WinState::Normal);
    EXPECT_TRUE(r.frm.TargetTime.empty());
    EXPECT_FALSE(r.frm.LblWave.Tag().empty());
}

TEST(MainWindowStartUp, AFileThatCouldNotBeReadIsNeverReplaced) {
    // Too large to be a settings file: its content is not ours to drop.
    const std::string big = "UserName: mine\r\n" + std::string(settings_file::kMaxFileBytes, ' ');
    // The content is 16 bytes over the limit, because the name line is added to a full limit of
    // spaces. The loop then asks whether a file that has become readable by the time of the save
    // makes a difference, and it must not.
    for (bool readableLater : {false, true}) {
        SCOPED_TRACE(readableLater ? "readable by the save" : "still unreadable");
        Rig r;
        r.folder.WriteBytes(kIni, big);
        // Someone repairs the file 30 seconds before the quit. The program still holds defaults
        // from its failed read, so saving them would wipe out the repaired content.
        if (readableLater)
            r.s.At(u"12:00:30", Action::Call([&r] { r.WriteSettings(u"UserName: fixed\r\n"); }));
        r.s.At(u"12:01:00", Action::Click(u"FrmMain.CmdEnd"));
        r.Run();
        EXPECT_TRUE(r.s.Ended());
        // The first box reports the failed read at start-up, the second the save that was held
        // back.
        ASSERT_EQ(r.s.MessageBoxes().size(), 2u);
        EXPECT_EQ(r.s.MessageBoxes()[1].At.Clock, u"12:01:00");
        EXPECT_NE(r.s.MessageBoxes()[1].Text.find(u"保存できませんでした"), std::u16string::npos);
        EXPECT_EQ(r.folder.ReadBytes(kIni), readableLater ? "UserName: fixed\r\n" : big);
    }
}

TEST(MainWindowStartUp, AStartWhoseWriteFailsStillWatches) {
    Rig r;
    // The folder blocks both the read at start-up and the write made by the start button, so two
    // different messages are expected.
    std::filesystem::create_directory(r.folder.File(kIni));
    r.s.At(u"12:01:00", Action::Click(u"FrmMain.CmdStart"));
    // Ends the watch, which would otherwise run on to 23:00, and adds the interrupted mark to the
    // caption.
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
    // The button and the menu entry must save alike, so the same steps run for both.
    for (const char16_t* target : {u"FrmMain.CmdEnd", u"FrmMain.MnuEnd"}) {
        Rig r;
        r.s.After(10, Action::TypeText(u"FrmMain.TxtUser", u"ゆで卵"));
        r.s.After(20, Action::Click(target));
        r.Run();
        EXPECT_TRUE(r.s.Ended());
        Saved expected;
        expected.User = u"ゆで卵";
        // The default sound path depends on the program's folder, so it is taken from the window.
        // The other values of Saved already equal the first-start defaults.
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
        bool utf8;
    };
    // These names fill the box to its limit, one with characters of code page 932 and one without,
    // to show that length does not cut a name in either encoding.
    const std::u16string longest(platform::TextBox::kSingleLineMaxLength, u'あ');
    const std::u16string longestHangul(platform::TextBox::kSingleLineMaxLength, u'한');
    // The file is written in code page 932 while that holds all the text, and otherwise in UTF-8.
    // The wave dash U+301C and the minus sign U+2212 need UTF-8, unlike the full-width tilde in
    // the first row. A pasted line break becomes one space, so "CountDwn: True" inside a name
    // cannot turn into a settings line of its own.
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
        test::TempFolder folder;
        std::string first;
        {
            // The first session and window end with this block, so the folder is the only thing
            // that can carry values into the second run.
            platform::headless::Session s;
            s.SetProgramFolder(folder.Path());
            s.OnFileDialog(c.chosen);
            s.After(10, Action::TypeText(u"FrmMain.TxtUser", c.typed));
            s.After(20, Action::Click(u"FrmMain.CmdWave"));
            // Takes the tick off, so the next start does not begin a watch, and gives a changed
            // value to look for afterwards.
            s.After(30, Action::Click(u"FrmMain.ChkStart"));
            s.After(40, Action::Click(u"FrmMain.CmdEnd"));
            FrmMain frm;
            platform::Run([&frm] { frm.Form_Initialize(); });
            EXPECT_TRUE(s.Ended());
            EXPECT_TRUE(s.MessageBoxes().empty());
            first = folder.ReadBytes(kIni);
            // Searching backwards from position 0 tests the beginning of the file alone. The three
            // bytes are the UTF-8 byte order mark, present exactly when the row needs UTF-8.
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
        // A save must leave no temporary file beside the settings.
        EXPECT_EQ(folder.Names(), (std::vector<std::string>{"Yudetama Timer.Ini"}));
    }
}

TEST(MainWindowStartUp, AStartRemovesOnlyOldLeftoversOfKilledSaves) {
    namespace fs = std::filesystem;
    Rig r;
    r.WriteSettings(u"UserName: ABC\r\nStart   : 0\r\n");
    // One name differs from the first by a single letter and stays fresh, the other by an added
    // ending. Together they check that a leftover needs both the right form of name and enough age
    // to be removed.
    for (const char16_t* name : {u".yt-0123abcde.tmp", u".yt-0123abcdf.tmp", u".yt-0123abcde.tmp~"})
        r.folder.WriteBytes(name, "UserName: left\r\n");
    // Only two of the three are made two hours old, and of these just the first has the exact
    // form, so it alone should go.
    for (const char16_t* name : {u".yt-0123abcde.tmp", u".yt-0123abcde.tmp~"})
        fs::last_write_time(r.folder.File(name),
                            fs::file_time_type::clock::now() - std::chrono::hours(2));
    // Closing the frame does not save, so the change in the folder is the work of the start-up.
    r.s.After(10, Action::Close(u"FrmMain"));
    r.Run();
    EXPECT_EQ(r.frm.TxtUser.Text(), u"ABC");
    EXPECT_EQ(r.folder.Names(), (std::vector<std::string>{".yt-0123abcde.tmp~", ".yt-0123abcdf.tmp",
                                                          "Yudetama Timer.Ini"}));
}

TEST(MainWindowQuit, ClosingTheFrameEndsWithoutWriting) {
    {
        Rig idle;
        idle.s.After(10, Action::Close(u"FrmMain"));
        idle.Run();
        EXPECT_TRUE(idle.s.Ended());
        EXPECT_TRUE(idle.folder.Names().empty());
    }
    // While a watch runs the file stays as the start wrote it.
    Saved setup;
    // Start is 1 by default in Saved, so this run goes straight into a sleep watch.
    setup.Mode = 1;
    SetUpRig r(setup);
    // The changed name would turn up in the file if closing saved the settings, which gives the
    // last comparison its meaning.
    r.s.After(10, Action::Call([&r] { r.frm.TxtUser.SetText(u"changed"); }));
    r.s.After(20, Action::Close(u"FrmMain"));
    r.Run();
    EXPECT_TRUE(r.s.Ended());
    EXPECT_TRUE(r.s.ExitRequests().empty());
    EXPECT_EQ(r.Settings(), setup.Text());
}

}  // namespace
}  // namespace timer::main_window_test
