// The headless backend's services: message boxes, sound, exit requests,
// dialogs, the system seams and the records of what the windows did.
#include "platform/headless.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/layout.h"
#include "platform/pump.h"
#include "platform/services.h"
#include "platform/system.h"
#include "platform/ui.h"

namespace platform {
namespace {

using headless::Action;
using headless::Session;

TEST(HeadlessBoxes, ScriptedAnswersDefaultsAndTheTimeABoxStaysOpen) {
    Session s;
    s.SetClock({2000, 1, 1}, u"09:00:00");
    // A rule answers one box of that title and is then used up unless it repeats; 90 is how many
    // seconds the clock advances while the box is open.
    s.OnMessageBox(u"終了確認", vb::Yes, 90);
    s.OnMessageBox(u"Info", vb::OK, 0, /*repeat=*/true);
    const int32_t question = vb::YesNo | vb::Question | vb::DefaultButton2;
    EXPECT_EQ(MsgBox(u"電源を落としますか？", question, u"終了確認"), vb::Yes);
    EXPECT_EQ(s.ClockText(), u"09:01:30");                          // held 90 s
    // Without a rule the box gives its default button: DefaultButton2 makes that No, and plain
    // YesNo on the next line makes it Yes.
    EXPECT_EQ(MsgBox(u"again", question, u"終了確認"), vb::No);     // rule used up
    EXPECT_EQ(MsgBox(u"yes no", vb::YesNo, u"終了確認"), vb::Yes);  // first button
    EXPECT_EQ(MsgBox(u"a", vb::Information, u"Info"), vb::OK);
    EXPECT_EQ(MsgBox(u"b", vb::Information, u"Info"), vb::OK);  // repeats
    MsgBox(u"untitled");
    const auto& boxes = s.MessageBoxes();
    ASSERT_EQ(boxes.size(), 6u);
    // At holds the time the box opened, before the 90 seconds passed.
    EXPECT_EQ(boxes[0].At.Clock, u"09:00:00");
    EXPECT_EQ(boxes[0].Style, question);
    EXPECT_EQ(boxes[5].Title, u"Yudetama Timer");  // the application's title

    bool reacted = false;
    s.AfterMessageBox(u"Info", Action::Call([&] { reacted = true; }));
    MsgBox(u"c", vb::Information, u"Info");
    EXPECT_FALSE(reacted);  // not inside the box: at the next pump
    DoEvents();
    EXPECT_TRUE(reacted);

    s.OnMessageBox(u"X", vb::Yes);
    // A rule whose answer the box has no button for throws instead of choosing another one.
    EXPECT_THROW(MsgBox(u"ok only", vb::OKOnly, u"X"), headless::Stuck);  // not offered
    // With this setting a box that no rule matches throws rather than taking its default button.
    s.SetUnansweredBoxesFail(true);
    EXPECT_THROW(MsgBox(u"surprise"), headless::Stuck);
}

TEST(HeadlessSound, RecordsWhatTheServiceDid) {
    Session s;
    const auto file = std::filesystem::temp_directory_path() / "yt_headless_sound.wav";
    // The temporary stream is closed at the end of this statement, so the file is on disk before
    // the sound is asked for.
    std::ofstream(file) << "RIFF";
    const std::u16string wav = file.u16string();
    using namespace snd;
    EXPECT_TRUE(SndPlaySound(wav, Async | NoDefault | Loop));
    EXPECT_EQ(s.PlayingSound(), wav);
    // An empty name stops the sound that is playing and still counts as success.
    EXPECT_TRUE(SndPlaySound(u"", Async));
    EXPECT_EQ(s.PlayingSound(), u"");
    // A missing file with NoDefault plays nothing and gives false. Without that flag the default
    // sound takes its place and the call gives true.
    EXPECT_FALSE(SndPlaySound(u"/no/such.wav", Async | NoDefault));
    EXPECT_TRUE(SndPlaySound(u"/no/such.wav", Async));  // the system's sound instead
    const std::u16string outcomes[] = {u"play", u"stop", u"silent", u"default"};
    ASSERT_EQ(s.Sounds().size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(s.Sounds()[i].Outcome, outcomes[i]);
    EXPECT_EQ(s.Sounds()[0].Flags, Async | NoDefault | Loop);
    std::filesystem::remove(file);
}

TEST(HeadlessExit, AnAcceptedRequestEndsTheProgramAtTheNextPump) {
    Session s;
    EXPECT_EQ(RequestSessionEnd(ewx::Logoff), 1);
    EXPECT_FALSE(s.Ended());  // the request returns first
    EXPECT_THROW(DoEvents(), ProgramEnd);
    EXPECT_TRUE(s.Ended());
    ASSERT_EQ(s.ExitRequests().size(), 1u);
    EXPECT_EQ(s.ExitRequests()[0].Flags, 0);
    EXPECT_TRUE(s.ExitRequests()[0].Accepted);
}

TEST(HeadlessExit, ARefusedRequestChangesNothing) {
    Session s;
    s.SetExitAccepted(false);
    EXPECT_EQ(RequestSessionEnd(ewx::Reboot), 0);
    // DoEvents must not throw ProgramEnd here: a refused request is recorded but leaves nothing
    // pending.
    DoEvents();
    EXPECT_FALSE(s.Ended());
    EXPECT_FALSE(s.ExitRequests()[0].Accepted);
}

TEST(HeadlessDialogs, AnswerInOrderAndCancelWithoutARule) {
    Session s;
    Form owner(ParseLayout("form Owner\n", "t"));
    s.OnFileDialog(u"C:\\Sounds\\alarm.wav");
    // The length 19 is given because the filter holds null characters and a plain literal would
    // end at the first: 12 units, a null, 5 units, a null.
    FileDialogRequest r{&owner, std::u16string(u"Wave (*.wav)\0*.wav\0", 19), 1, u"C:\\", {},
                        0x81804};
    EXPECT_EQ(ShowFileDialog(r), u"C:\\Sounds\\alarm.wav");
    // The one rule was used by the call above, so this dialog counts as cancelled and gives the
    // empty text.
    EXPECT_EQ(ShowFileDialog(r), u"");
    s.OnFolderDialog(u"C:\\Data");
    EXPECT_EQ(BrowseForFolder(&owner, u"ﾌｫﾙﾀﾞを選択してください"), u"C:\\Data");
    const auto& d = s.FileDialogs();
    // File and folder dialogs share one list in call order, which puts the folder dialog at index
    // 2.
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0].OwnerName, u"Owner");
    EXPECT_EQ(d[0].Request.Filter, r.Filter);
    EXPECT_EQ(d[0].Request.InitialDir, u"C:\\");
    EXPECT_EQ(d[0].Request.Flags, 0x81804u);
    EXPECT_TRUE(d[2].Folder);
    EXPECT_EQ(d[2].Request.Title, u"ﾌｫﾙﾀﾞを選択してください");
}

TEST(HeadlessSeams, TheSystemSeamsAnswerFromTheSessionAndOverridesStillWin) {
    Session s;
    s.SetClock({1999, 12, 16}, u"23:59:59");
    s.SetProgramFolder(u"D:\\Tools\\Yudetama");
    s.SetOtherInstanceRunning(true);
    s.SetScreen(800, 600, 12, 12);
    EXPECT_EQ(Today(), (CivilDate{1999, 12, 16}));
    EXPECT_EQ(ProgramFolder(), u"D:\\Tools\\Yudetama");
    EXPECT_FALSE(AcquireSingleInstance(u"YudetamaTimer"));
    // 800 pixels at 12 twips are 9600 twips.
    EXPECT_EQ(ScreenWidth(), 9600);
    EXPECT_EQ(TwipsPerPixelY(), 12);
    EXPECT_EQ(SecondsSinceMidnight(), 86399);
    MoveCursor(400, 300);
    MoveCursor(900, -5);  // kept on the screen
    EXPECT_EQ(s.CursorPositions(),
              (std::vector<std::pair<int32_t, int32_t>>{{400, 300}, {799, 0}}));
    Form f(ParseLayout("form F\ntextbox T\n", "t"));
    EXPECT_EQ(ImeResultReading(f.Find(u"T")), u"");
    s.SetImeReading(u"ﾖﾐ");
    EXPECT_EQ(ImeResultReading(f.Find(u"T")), u"ﾖﾐ");
    EXPECT_EQ(NativeWindowHandle(f), nullptr);
    SetTodayOverride(CivilDate{2001, 2, 3});
    SetProgramFolderOverride(u"E:\\");
    EXPECT_EQ(Today(), (CivilDate{2001, 2, 3}));
    EXPECT_EQ(ProgramFolder(), u"E:\\");
    // The overrides are set through free functions, not through the session, so the test clears
    // them itself.
    SetTodayOverride(std::nullopt);
    SetProgramFolderOverride(std::nullopt);
}

TEST(HeadlessScript, AtMeansTheNextTimeTheClockShowsIt) {
    Session s;
    // The clock already shows 10:00:00, so the first action is due at once. 10:00:01 comes half a
    // second later, and 09:59:59 has passed and waits for the next day.
    s.SetClock({2000, 1, 1}, 10 * 3600 + 0.5);  // 10:00:00.5
    std::vector<std::u16string> ran;
    s.At(u"10:00:00", Action::Call([&] { ran.push_back(TimeText() + u" now"); }));
    s.At(u"09:59:59", Action::Call([&] { ran.push_back(TimeText() + u" tomorrow"); }));
    s.At(u"10:00:01", Action::Call([&] { ran.push_back(TimeText() + u" soon"); }));
    EXPECT_EQ(s.PendingActions(), 3u);
    // Each round waits for the next action and runs it; the order is by time due, not by order of
    // the At calls.
    for (int i = 0; i < 3; ++i) {
        WaitForEvent();
        DoEvents();
    }
    EXPECT_EQ(ran, (std::vector<std::u16string>{u"10:00:00 now", u"10:00:01 soon",
                                                u"09:59:59 tomorrow"}));
    EXPECT_EQ(Today(), (CivilDate{2000, 1, 2}));
}

TEST(HeadlessScript, UnknownTargetsAndWrongKindsAreRefused) {
    Session s;
    Form f(ParseLayout("form F\nbutton B\n", "t"));
    f.Show();
    EXPECT_FALSE(s.Perform(Action::Click(u"F.Nothing")));
    EXPECT_FALSE(s.Perform(Action::ScrollTo(u"F.B", 3)));
    EXPECT_FALSE(s.Perform(Action::Minimize(u"Other")));
    // One refusal for each call: a control that is not there, a button that cannot scroll, and a
    // form that is not there.
    ASSERT_EQ(s.RefusedInputs().size(), 3u);
    EXPECT_EQ(s.RefusedInputs()[1].Reason, u"not a scroll bar");
}

TEST(HeadlessRecords, CaptionsAndStatesOfAForm) {
    Session s;
    Form f(ParseLayout("form F caption=\"Design\" minbutton=0\n", "t"));
    f.SetCaption(u"One");
    f.SetWindowState(WinState::Minimized);
    // minbutton=0 keeps the user from minimizing, not the code above; restoring the minimized
    // window is still open to the user.
    EXPECT_TRUE(s.Perform(Action::Restore(u"F")));
    EXPECT_FALSE(s.Perform(Action::Minimize(u"F")));  // no minimise button
    f.SetZOrder(-1);
    // The caption from the layout is the first record, and the change from code follows it.
    EXPECT_EQ(s.Captions(u"F"), (std::vector<std::u16string>{u"Design", u"One"}));
    EXPECT_EQ(s.WindowStates(u"F"),
              (std::vector<WinState>{WinState::Normal, WinState::Minimized, WinState::Normal}));
    EXPECT_TRUE(f.Topmost());
}

}  // namespace
}  // namespace platform
