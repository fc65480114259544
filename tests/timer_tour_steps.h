// The walk through the real timer that the native backends' tours take
// (tests/qt/timer_tour.cpp, tests/win32/win32_tour.cpp): the main window, a
// countdown watch with its countdown window, "やめる", the version window,
// and quitting. Each backend says how it sees and clicks its windows, and may
// add steps of its own while the count runs and once the watch is suspended.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/ui.h"
#include "timer/main_window/frm_main.h"

namespace tour {

struct Step {
    std::string What;
    std::function<bool()> Ready;
    std::function<void()> Act;
};

// How a backend sees and works the program's windows.
struct Hands {
    std::function<bool(const char16_t* form)> Shown;  // the form's window is on screen
    std::function<bool()> MainMinimised;
    // The native control shows the option chosen.
    std::function<bool(const platform::Control&)> ShowsChosen;
    std::function<void(const platform::Control&)> Click;
    std::function<bool()> CountDrawn;  // the countdown window drew a count
    std::function<bool(const std::u16string& text)> BoxShown;
    std::function<void(const std::u16string& text)> ConfirmBox;
    std::function<bool()> NoDialog;
    std::function<void()> OpenVersionWindow;  // through the main window's menu
    std::function<void(const char* name, const char16_t* form)> Stop;
};

// Steps a backend walks besides the shared ones: `Start` follows the shared
// step before them, and the shared walk goes on once the last is done.
struct Detour {
    std::function<void()> Start;
    std::vector<Step> Steps;
};
struct OwnSteps {
    Detour WhileCounting;   // before "やめる"
    Detour WhileSuspended;  // before the version window
};

namespace detail {
// `act` follows the last step's own action.
inline void ThenDo(std::vector<Step>& steps, std::function<void()> act) {
    std::function<void()> before = std::move(steps.back().Act);
    steps.back().Act = [before = std::move(before), act = std::move(act)] {
        before();
        act();
    };
}
inline void Take(std::vector<Step>& steps, Detour detour) {
    if (detour.Start) ThenDo(steps, std::move(detour.Start));
    for (Step& s : detour.Steps) steps.push_back(std::move(s));
}
}  // namespace detail

inline std::vector<Step> TimerTourSteps(timer::FrmMain& frm, const Hands& h, OwnSteps own = {}) {
    const std::u16string cancelled = u"カウントダウンは中止されました。";
    auto mainShown = [&frm, h] { return h.Shown(u"FrmMain") && !h.MainMinimised(); };
    auto about = [] { return platform::FindForm(u"FrmAbout"); };
    std::vector<Step> steps = {
        {"the main window opens", mainShown,
         [&frm, h] {
             h.Stop("main", u"FrmMain");
             h.Click(frm.OptMode(2));
         }},
        {"the countdown mode is selected",
         [&frm, h] { return frm.OptMode(2).Value() && h.ShowsChosen(frm.OptMode(2)); },
         [&frm, h] { h.Click(frm.CmdStart); }},
        {"the start button minimises the window", h.MainMinimised,
         [h] { h.Stop("watching", u"FrmMain"); }},
        {"the countdown window counts", [h] { return h.Shown(u"FrmTimeMsg") && h.CountDrawn(); },
         [h] { h.Stop("countdown", u"FrmTimeMsg"); }},
    };
    detail::Take(steps, std::move(own.WhileCounting));
    detail::ThenDo(steps, [h] {
        h.Click(platform::FindForm(u"FrmTimeMsg")->Get<platform::CommandButton>(u"CmdCancel"));
    });
    steps.push_back({"the cancel message", [h, cancelled] { return h.BoxShown(cancelled); },
                     [h, cancelled] { h.ConfirmBox(cancelled); }});
    steps.push_back({"the main window is back",
                     [mainShown, h] { return mainShown() && h.NoDialog(); },
                     [h] { h.Stop("suspended", u"FrmMain"); }});
    detail::Take(steps, std::move(own.WhileSuspended));
    detail::ThenDo(steps, h.OpenVersionWindow);
    steps.push_back({"the version window opens", [h] { return h.Shown(u"FrmAbout"); },
                     [h, about] {
                         h.Stop("about", u"FrmAbout");
                         h.Click(about()->Get<platform::CommandButton>(u"CmdEnd"));
                     }});
    // Hidden is not enough: input is refused until its modal show has returned.
    steps.push_back({"the version window closes",
                     [h] { return !h.Shown(u"FrmAbout") && !platform::ModalForm(); },
                     [&frm, h] { h.Click(frm.CmdEnd); }});
    return steps;
}

}  // namespace tour
