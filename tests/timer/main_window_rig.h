// What the main window's tests share: the settings file in the writer's own
// form, and a run of the program on the headless backend.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "platform/codepage.h"
#include "platform/headless.h"
#include "platform/pump.h"
#include "timer/main_window/frm_main.h"
#include "timer/timer_test_support.h"

namespace timer::main_window_test {
using platform::WinState;
using platform::headless::Action;
using platform::sys_color::ButtonFace;
using platform::sys_color::WindowBackground;

inline constexpr char16_t kIni[] = u"Yudetama Timer.Ini";
inline constexpr char16_t kSleepQuestion[] =
    u"このまま電源を落としますか？\r\n\r\n[はい] --- ＰＣの電源を落とします。\r\n\r\n"
    u"[いいえ] - Yudetama Timer を終了します。";

inline std::u16string Num(int n) {
    const std::string s = std::to_string(n);
    return {s.begin(), s.end()};
}

// What the settings file holds, in the writer's own form.
struct Saved {
    int Mode = 0;  // 0 wake-up, 1 sleep, 2 countdown, -1 none
    int WakeH = 23, WakeM = 0, SleepH = 23, SleepM = 0, CountDown = 5, Lead = 5;
    int Start = 1, Wave = 1, Notice = 1, SaveSet = 1;
    std::u16string User = u"ABC";
    std::u16string WaveFile = u"C:\\Sounds\\alarm.wav";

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
        if (Mode == 2 && SaveSet == 1) line(u"CountDwn: ", u"True");
        line(u"TimeM(4): ", Num(CountDown));
        line(u"SaveSet : ", Num(SaveSet));
        return t;
    }
};

inline constexpr platform::CivilDate kDay{1999, 12, 16};
inline constexpr platform::CivilDate kNextDay{1999, 12, 17};

// One run of the program: the headless session, its program folder and the
// main window.
struct Rig {
    explicit Rig(std::u16string_view clock = u"12:00:00") {
        s.SetProgramFolder(folder.Path());
        s.SetClock(kDay, clock);
    }

    void WriteSettings(const std::u16string& text) {
        folder.WriteBytes(kIni, platform::ToAnsi(text));
    }
    std::u16string Settings() const { return platform::FromAnsi(folder.ReadBytes(kIni)); }

    void Run() {
        platform::Run([this] { frm.Form_Initialize(); });
    }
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
    bool CaptionSeen(std::u16string_view caption) const {
        const auto all = s.Captions(u"FrmMain");
        return std::find(all.begin(), all.end(), caption) != all.end();
    }

    platform::headless::Session s;
    test::TempFolder folder;
    FrmMain frm;
};

// A run whose settings file holds `setup`.
struct SetUpRig : Rig {
    explicit SetUpRig(const Saved& setup, std::u16string_view clock = u"12:00:00") : Rig(clock) {
        WriteSettings(setup.Text());
    }
};

}  // namespace timer::main_window_test
