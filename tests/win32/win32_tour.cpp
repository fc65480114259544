/*
 * Walks the real timer program through a list of steps, each a condition to wait for and an action
 * to take once it holds. RunTimerTour builds the steps, starts a thread timer and blocks in
 * platform::Run, while Tick polls the current step from inside the program's own message loops. A
 * step that waits too long sets a failure text, and later ticks then close dialogs and end the
 * program. Ticks arrive on the program's thread, so the shared Tour needs no lock.
 */
#include "win32_tour.h"

#include "platform/pump.h"
#include "platform/services.h"
#include "timer/main_window/frm_main.h"
#include "timer_tour_steps.h"

namespace win32_test {
namespace {

using platform::Form;

using tour::Step;

struct Tour {
    std::vector<Step> steps;
    size_t next = 0;
    std::string failure;
    // GetTickCount value from which the current step's time-out counts; the unsigned subtraction
    // stays right when the tick count wraps.
    DWORD waitedSince = 0;
    int stepTimeoutMs = 0;
    bool ended = false;
};
// A timer callback gets no pointer of ours, so Tick reaches the running tour through this. It is
// null outside a run and allows one tour at a time.
Tour* g_tour = nullptr;

HWND Shown(platform::Win32Backend& b, const char16_t* formName) {
    Form* f = platform::FindForm(formName);
    HWND w = f ? static_cast<HWND>(b.NativeWindowHandle(*f)) : nullptr;
    return w && IsWindowVisible(w) ? w : nullptr;
}

HWND Handle(platform::Win32Backend& b, const platform::Control& c) {
    return static_cast<HWND>(b.NativeHandle(c));
}

// As the user's click: the button sends its parent the notification.
void Click(platform::Win32Backend& b, const platform::Control& c) {
    SendMessageW(Handle(b, c), BM_CLICK, 0, 0);
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
    Tour& t = *g_tour;
    if (t.ended) return;
    if (!t.failure.empty()) {
        // Unwind: close whatever box holds the program, then end it.
        if (HWND box = AnyDialog()) PostMessageW(box, WM_CLOSE, 0, 0);
        platform::PostInput([] { platform::End(); });
        return;
    }
    if (t.next >= t.steps.size()) {
        // The quit button was the last step: the program must end now.
        if (GetTickCount() - t.waitedSince > static_cast<DWORD>(t.stepTimeoutMs))
            t.failure = "the program did not end";
        return;
    }
    if (t.steps[t.next].Ready()) {
        t.waitedSince = GetTickCount();
        // `next` moves on before Act runs, because Act may open a box or enter a loop that
        // dispatches further ticks before it returns; those must already wait for the following
        // step, not repeat this one.
        t.steps[t.next++].Act();
    } else if (GetTickCount() - t.waitedSince > static_cast<DWORD>(t.stepTimeoutMs)) {
        t.failure = "timed out waiting for: " + t.steps[t.next].What;
    }
}

}  // namespace

std::string RunTimerTour(platform::Win32Backend& b, timer::FrmMain& frm,
                         const std::function<void(const TourStop&)>& atStop, TourRecord* record,
                         int stepTimeoutMs) {
    TourRecord local;
    TourRecord& rec = record ? *record : local;
    bool noodleDone = false;
    b.SetTrace([&](std::string_view event, std::u16string_view subject, std::u16string_view text) {
        if (event != "text") return;
        // A repaint of the same text adds no entry: 00:00:10, 00:00:10, 00:00:09 gives two counts.
        if (subject == u"FrmTimeMsg.PicTime")
            if (rec.Counts.empty() || rec.Counts.back().second != text)
                rec.Counts.emplace_back(platform::MonotonicSeconds(), std::u16string(text));
        if (subject == u"FrmMain.PicMsg" && text == u"できた！") noodleDone = true;
    });
    auto mainWindow = [&] { return static_cast<HWND>(b.NativeWindowHandle(frm)); };
    const std::u16string served =
        frm.TxtUser.Text() + u"さん、お待たせしました！さぁ食べましょう！";
    double firstCount = 0;
    tour::Hands hands;
    hands.Shown = [&](const char16_t* form) { return Shown(b, form) != nullptr; };
    hands.MainMinimised = [&] { return IsIconic(mainWindow()) != 0; };
    hands.ShowsChosen = [&](const platform::Control& c) {
        return SendMessageW(Handle(b, c), BM_GETCHECK, 0, 0) == BST_CHECKED;
    };
    hands.Click = [&](const platform::Control& c) { Click(b, c); };
    hands.CountDrawn = [&] { return !rec.Counts.empty(); };
    hands.BoxShown = [](const std::u16string& text) { return FindBox(text) != nullptr; };
    hands.ConfirmBox = [](const std::u16string& text) { Press(FindBox(text), IDOK); };
    hands.NoDialog = [] { return !AnyDialog(); };
    hands.OpenVersionWindow = [&] {
        // Posted, not sent: the version window is modal, so a sent command would not return to
        // Tick until it closed.
        PostMessageW(mainWindow(), WM_COMMAND,
                     MAKEWPARAM(MenuCommand(mainWindow(), u"ﾊﾞｰｼﾞｮﾝ情報(&V)"), 0), 0);
    };
    hands.Stop = [&](const char* name, const char16_t* form) {
        Form* f = platform::FindForm(form);
        atStop(TourStop{name, f, f ? static_cast<HWND>(b.NativeWindowHandle(*f)) : nullptr});
    };
    tour::OwnSteps own;
    // The first count plus three changes make four entries: 00:00:10 is followed by 09, 08 and 07
    // before the elapsed time is taken.
    own.WhileCounting = {
        [&] { firstCount = rec.Counts.front().first; },
        {{"the count changes three times", [&] { return rec.Counts.size() >= 4; },
          [&] { rec.CountdownSeconds = platform::MonotonicSeconds() - firstCount; }}}};
    // A noodle run to its end.
    own.WhileSuspended = {
        [&] { Click(b, frm.CmdOmake); },
        {
            {"the noodle timer shows", [&] { return frm.Height() == 8550; },
             [&] { Click(b, frm.OptTimer(2)); }},
            {"the timed run is chosen", [&] { return frm.OptTimer(2).Value(); },
             [&] {
                 // The scroll bar's top arrow, as the bar reports it.
                 SendMessageW(mainWindow(), WM_VSCROLL, SB_LINEUP,
                              reinterpret_cast<LPARAM>(Handle(b, frm.VscM(2))));
             }},
            {"no minutes are left", [&] { return frm.LblTimeM(2).Caption() == u"0"; },
             [&] { Click(b, frm.CmdGo); }},
            {"the noodles are ready", [&] { return noodleDone && FindBox(served) != nullptr; },
             [&] {
                 hands.Stop("noodle", u"FrmMain");
                 Press(FindBox(served), IDOK);
             }},
            {"the run is over", [&] { return frm.CmdGo.Caption() == u"ＧＯ！" && !AnyDialog(); },
             [] {}},
        }};
    Tour tour;
    tour.stepTimeoutMs = stepTimeoutMs;
    tour.steps = tour::TimerTourSteps(frm, hands, std::move(own));
    tour.waitedSince = GetTickCount();
    g_tour = &tour;
    // With no window the timer belongs to the thread, and a loop that dispatches the thread's
    // messages calls Tick, a message box's own loop included.
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, Tick);
    platform::Run([&] { frm.Form_Initialize(); });
    tour.ended = true;
    KillTimer(nullptr, timer);
    g_tour = nullptr;
    // The trace holds references to locals of this function, so it is removed before they go.
    b.SetTrace({});
    // The program may end by itself with steps left: with `next` at 3 of 8, steps[3] is the one
    // named.
    if (tour.failure.empty() && tour.next < tour.steps.size())
        tour.failure = "ended before: " + tour.steps[tour.next].What;
    return tour.failure;
}

}  // namespace win32_test
