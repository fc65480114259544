// The Win32 backend's services: message boxes, the exit request through its
// seam, single instance, sound, dialogs and the input method's reading.
#include "platform/services.h"

#include "gentoolcmd/gentoolcmd.h"
#include "platform/layout.h"
#include "platform/power.h"
#include "platform/pump.h"
#include "platform/win32_power.h"
#include "platform/win32_seams.h"
#include "win32_test_support.h"

namespace {

using namespace platform;
using win32_test::AnswerNextBox;
using win32_test::Win32Test;

// Adds nothing to the fixture beyond a suite name. Each test gets a fresh backend whose exit
// requests are recorded and answered with 1, so no test here can power the machine off.
class ServicesTest : public Win32Test {};

// One form with one text box is enough: the form gives boxes and dialogs a window to belong to,
// and the text box is the control whose reading is asked for.
constexpr const char* kSmall = R"layout(
form     FrmSmall caption="小さい" place=1500,1500,3000,1500 border=1
textbox  TxtName text="" place=120,120,1695,300
)layout";

// Reads this process's own token and looks for the shutdown privilege in its list. False covers
// three cases alike: the token can't be read, the privilege isn't in the list, or it is there but
// not enabled.
bool ShutdownRightEnabled() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    LUID shutdown{};
    LookupPrivilegeValueW(nullptr, SE_SHUTDOWN_NAME, &shutdown);
    DWORD size = 0;
    // The first call has no buffer and only reports the size needed, because the privilege list
    // varies in length. The second call fills a buffer of that size.
    GetTokenInformation(token, TokenPrivileges, nullptr, 0, &size);
    std::vector<char> buf(size);
    bool enabled = false;
    if (GetTokenInformation(token, TokenPrivileges, buf.data(), size, &size)) {
        auto* tp = reinterpret_cast<TOKEN_PRIVILEGES*>(buf.data());
        // A LUID is compared by both halves; it has no equality operator of its own.
        for (DWORD i = 0; i < tp->PrivilegeCount; ++i)
            if (tp->Privileges[i].Luid.LowPart == shutdown.LowPart &&
                tp->Privileges[i].Luid.HighPart == shutdown.HighPart)
                enabled = tp->Privileges[i].Attributes & SE_PRIVILEGE_ENABLED;
    }
    CloseHandle(token);
    return enabled;
}

// Checks the privilege from inside the exit callback, since what matters is that it is held at the
// moment of the request, not before or after.
TEST_F(ServicesTest, TheExitRequestHoldsTheRightAndPassesTheFlagsAsGiven) {
    struct Seen {
        uint32_t flags, reason;
        bool right;
    };
    std::vector<Seen> seen;
    int32_t answer = 1;
    // Replaces the fixture's recording callback. The answer is captured by reference, so setting
    // it to 0 further down turns the same callback into one that refuses.
    backend_->SetExitRequest([&](uint32_t flags, uint32_t reason) {
        seen.push_back({flags, reason, ShutdownRightEnabled()});
        return answer;
    });
    for (int32_t mode : {0, 1, 2, 5}) gentoolcmd::ExitWindows(mode);
    ASSERT_EQ(seen.size(), 4u);
    const uint32_t want[] = {0, 1, 2, 5};
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].flags, want[i]);
        EXPECT_TRUE(seen[i].right);
        EXPECT_TRUE(seen[i].reason & SHTDN_REASON_FLAG_PLANNED);
    }
    // A refusal shows the one box, which the user closes.
    answer = 0;
    // Armed before the call, because ExitWindows does not return while its box is open. The
    // request itself is still made, which brings the count from 4 to 5.
    AnswerNextBox(u"ｼｽﾃﾑｴﾗｰが発生しました。", IDOK);
    gentoolcmd::ExitWindows(1);
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(win32_test::FindBox(u"ｼｽﾃﾑｴﾗｰが発生しました。"), nullptr);
}

// Two boxes are shown: the first checks the returned button, the second is looked at while open to
// see its owner and the form's state.
TEST_F(ServicesTest, MessageBoxesAnswerWithTheButtonPressedAndBelongToTheActiveForm) {
    Form f(ParseLayout(kSmall, "small"));
    f.Show();
    AnswerNextBox(u"電源を落としますか？", IDNO);
    EXPECT_EQ(
        MsgBox(u"電源を落としますか？", vb::YesNo | vb::Question | vb::DefaultButton2, u"確認"),
        vb::No);
    // The box belongs to the form, which takes no input meanwhile.
    HWND owner = nullptr;
    // Starts as true, the opposite of what is expected, so the check fails if the timer never saw
    // the box.
    bool formEnabled = true;
    struct Look {
        HWND* owner;
        bool* enabled;
        HWND form;
    };
    // A timer procedure can't capture, so it reaches the test's locals through this static struct
    // of pointers.
    static Look look;
    look = {&owner, &formEnabled, Native(f)};
    // Set before the answer's timer and with a shorter period, 10 ms against 20, so that the box
    // is looked at before it is pressed away. The box's own message loop delivers both timers.
    const UINT_PTR t = SetTimer(nullptr, 0, 10, [](HWND, UINT, UINT_PTR, DWORD) {
        if (HWND box = win32_test::FindBox(u"お知らせ")) {
            *look.owner = GetWindow(box, GW_OWNER);
            *look.enabled = IsWindowEnabled(look.form);
        }
    });
    AnswerNextBox(u"お知らせ", IDOK);
    EXPECT_EQ(MsgBox(u"お知らせ", vb::Information, u"おっけー！"), vb::OK);
    // The timer writes through pointers to this test's locals and must be gone before they are.
    KillTimer(nullptr, t);
    EXPECT_EQ(owner, Native(f));
    EXPECT_FALSE(formEnabled);
    EXPECT_TRUE(IsWindowEnabled(Native(f))) << "given back afterwards";
}

TEST_F(ServicesTest, OneInstancePerSession) {
    EXPECT_TRUE(AcquireSingleInstance(u"YudetamaTimerServicesTest"));
    EXPECT_TRUE(AcquireSingleInstance(u"YudetamaTimerServicesTest")) << "still ours";
    // Another process asking for it finds it held.
    HANDLE other = CreateMutexW(nullptr, TRUE, L"Local\\YudetamaTimerServicesTest");
    // Read straight after CreateMutexW: the call succeeds even when the mutex exists, and only the
    // last error tells the difference.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
    CloseHandle(other);
}

// An empty name stops the sound, and must succeed both when nothing has been played and after a
// request for a missing file.
TEST_F(ServicesTest, SoundStopsOnAnEmptyName) {
    EXPECT_TRUE(SndPlaySound(u"", snd::Async));
    // A file that is not there, asked without the default sound: no error.
    SndPlaySound(u"C:\\no such folder\\none.wav", snd::Async | snd::NoDefault);
    EXPECT_TRUE(SndPlaySound(u"", snd::Async));
}

// GetTempPathW ends its result with a backslash, so the name can follow directly. The process id
// comes after the extension, as in yt-small.wav4242, and keeps parallel runs apart.
std::wstring TempPath(const wchar_t* name) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + name + std::to_wstring(GetCurrentProcessId());
}

// A file of that length that takes no room (the file system leaves it sparse).
bool MakeFileOfSize(const std::wstring& path, uint64_t size) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(size);
    // Moving the pointer and then setting the end there gives the length without writing any data.
    // With size 0 the file stays empty.
    const bool ok = SetFilePointerEx(f, at, nullptr, FILE_BEGIN) && SetEndOfFile(f);
    CloseHandle(f);
    return ok;
}

// Pins the limit from both sides: a file of exactly kLargestSoundFile bytes is played, one byte
// more is refused. What is refused falls back to the system sound, or to silence under NoDefault;
// an empty path means stop in either case.
TEST_F(ServicesTest, OnlyRegularFilesUpToTheLimitReachTheSoundService) {
    using win32::SoundChoice;
    const std::wstring small = TempPath(L"yt-small.wav"), limit = TempPath(L"yt-limit.wav"),
                       huge = TempPath(L"yt-huge.wav"), empty = TempPath(L"yt-empty.wav"),
                       folder = TempPath(L"yt-folder.wav");
    ASSERT_TRUE(MakeFileOfSize(small, 44));
    ASSERT_TRUE(MakeFileOfSize(limit, win32::kLargestSoundFile));
    ASSERT_TRUE(MakeFileOfSize(huge, win32::kLargestSoundFile + 1));
    ASSERT_TRUE(MakeFileOfSize(empty, 0));
    // A folder with a sound file's name: it exists, but is not a regular file.
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const struct {
        std::wstring path;
        SoundChoice withDefault, withoutDefault;
    } cases[] = {
        {small, SoundChoice::File, SoundChoice::File},
        {limit, SoundChoice::File, SoundChoice::File},
        {huge, SoundChoice::SystemDefault, SoundChoice::Silence},
        {empty, SoundChoice::SystemDefault, SoundChoice::Silence},
        {folder, SoundChoice::SystemDefault, SoundChoice::Silence},
        {L"C:\\no such folder\\none.wav", SoundChoice::SystemDefault, SoundChoice::Silence},
        {L"C:\\windows\\NUL.wav", SoundChoice::SystemDefault, SoundChoice::Silence},
        {L"\\\\.\\pipe\\yt-sound", SoundChoice::SystemDefault, SoundChoice::Silence},
        {L"", SoundChoice::Stop, SoundChoice::Stop},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(win32_test::Utf8(std::u16string(c.path.begin(), c.path.end())));
        EXPECT_EQ(win32::ChooseSound(c.path, snd::Async), c.withDefault);
        EXPECT_EQ(win32::ChooseSound(c.path, snd::Async | snd::NoDefault), c.withoutDefault);
    }
    // Through the service, the huge file is refused and the call returns at once.
    const double start = MonotonicSeconds();
    // True although the file is refused, because the default sound takes its place. The time limit
    // would catch a service that loads the file first.
    EXPECT_TRUE(SndPlaySound(std::u16string(huge.begin(), huge.end()), snd::Async));
    EXPECT_TRUE(SndPlaySound(u"", snd::Async));
    EXPECT_LT(MonotonicSeconds() - start, 0.2);
    for (const auto& p : {small, limit, huge, empty}) DeleteFileW(p.c_str());
    RemoveDirectoryW(folder.c_str());
}

// A pipe on the host (YT_WIN32_FIFO, made by scripts/test-windows): opening
// it would wait for a writer for ever.
TEST_F(ServicesTest, ASoundFileWhoseOpeningWouldBlockHoldsNothingUp) {
    // Without the variable the test is skipped, not failed, since the pipe must come from outside.
    wchar_t fifo[MAX_PATH];
    if (!GetEnvironmentVariableW(L"YT_WIN32_FIFO", fifo, MAX_PATH))
        GTEST_SKIP() << "YT_WIN32_FIFO names no pipe";
    EXPECT_NE(win32::ChooseSound(fifo, snd::Async), win32::SoundChoice::File);
    const std::u16string path(reinterpret_cast<const char16_t*>(fifo));
    const double start = MonotonicSeconds();
    // All three calls share one limit of 0.2 seconds; a single opening that waited for a writer
    // would hang the test here.
    EXPECT_TRUE(SndPlaySound(path, snd::Async));
    EXPECT_TRUE(SndPlaySound(path, snd::Async | snd::NoDefault | snd::Loop));
    EXPECT_TRUE(SndPlaySound(u"", snd::Async));
    EXPECT_LT(MonotonicSeconds() - start, 0.2);
}

TEST_F(ServicesTest, CancelledDialogsGiveAnEmptyPath) {
    Form f(ParseLayout(kSmall, "small"));
    f.Show();
    struct Cancel {
        // Ticks until a dialog is visible, then kills its own timer and posts Cancel. Posting lets
        // the tick return before the dialog closes.
        static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD) {
            // The dialog is the thread's only one.
            HWND box = win32_test::AnyDialog();
            if (!box) return;
            KillTimer(nullptr, id);
            PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
        }
    };
    // Set anew before each of the three dialogs: the call blocks until the dialog closes, and the
    // tick that closed the previous one ended its timer.
    SetTimer(nullptr, 0, 50, Cancel::Tick);
    const std::u16string filter =
        std::u16string(u"ｻｳﾝﾄﾞﾌｧｲﾙ (*.wav)\0*.wav\0すべてのﾌｧｲﾙ (*.*)\0*.*", 38);
    EXPECT_EQ(gentoolcmd::ShowOpenFile(f, filter, ProgramFolder()), u"");
    SetTimer(nullptr, 0, 50, Cancel::Tick);
    EXPECT_EQ(gentoolcmd::ShowSaveFile(f, filter, ProgramFolder()), u"");
    SetTimer(nullptr, 0, 50, Cancel::Tick);
    EXPECT_EQ(gentoolcmd::SelectFolder(f, 0), u"");
    EXPECT_TRUE(IsWindowEnabled(Native(f))) << "the form takes input again";
}

// The text box has had no typing through an input method, so there is no reading to return.
TEST_F(ServicesTest, NoInputMethodReadingGivesAnEmptyText) {
    Form f(ParseLayout(kSmall, "small"));
    f.Show();
    EXPECT_EQ(gentoolcmd::ResultRead(f.Find(u"TxtName")), u"");
}

// Replaces the system's power calls with recording ones, then checks what StayAwake and the
// backend's wake timer ask for.
TEST_F(ServicesTest, KeepingAwakeAndTheWakeTimerGoToTheSystem) {
    namespace sp = platform::system_power;
    std::vector<uint32_t> states;
    std::vector<bool> resumeTimers;
    static int timer = 0;
    sp::Calls calls;
    calls.SetExecutionState = [&](uint32_t flags) {
        states.push_back(flags);
        return 0u;
    };
    calls.FileTimeNow = [] { return int64_t{0}; };
    // Any non-null address will do as a handle, as the other fakes ignore it. The variable is
    // static so that the lambda needs no capture.
    calls.CreateTimer = [] { return static_cast<void*>(&timer); };
    calls.SetTimer = [&](void*, int64_t, bool resume) {
        resumeTimers.push_back(resume);
        return true;
    };
    calls.CancelTimer = [](void*) { return true; };
    calls.CloseTimer = [](void*) {};
    sp::SetCallsForTest(calls);
    {
        StayAwake awake;
        // Comparing the whole vector also proves that the constructor made exactly one call.
        EXPECT_EQ(states, std::vector<uint32_t>{sp::kEsContinuous | sp::kEsSystemRequired});
    }
    // Leaving the scope clears the system request: the continuous flag alone ends the earlier
    // state.
    EXPECT_EQ(states.back(), sp::kEsContinuous);
    backend_->SetWakeTimer(60);
    backend_->SetWakeTimer(std::nullopt);
    // The fakes hold references to this test's vectors, so they are taken out before those go.
    sp::SetCallsForTest(std::nullopt);
    // One entry only: setting 60 arms the timer with resume on, and clearing it arms nothing.
    EXPECT_EQ(resumeTimers, std::vector<bool>{true});
}

}  // namespace
